/*
 * Maintains the object tree and the components on its nodes. Each operation takes one of two
 * paths: an object without a scene, or with no current world, is edited directly as plain owned
 * nodes, while one in a live scene goes through the world, which also runs the lifecycle. Nodes
 * are owned by their parent's child list or the scene's root list, so a move takes the owning
 * pointer out before the slot is erased.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "engine/core/Name.h"
#include "engine/core/World.h"

namespace eng {

namespace {
uint64_t g_componentSeq = 1;
}

const SceneObject::Label* SceneObject::LabelOf(const std::string& name, const std::string& tag) {
    // Keyed by the interned strings; the labels keep their address for the process.
    static std::mutex mutex;
    static std::map<std::pair<const std::string*, const std::string*>, std::unique_ptr<const Label>> labels;
    const std::pair key(Name::Intern(name), Name::Intern(tag));
    const std::lock_guard lock(mutex);
    // Indexing inserts a null entry for a pair not seen before, so the label is built once and
    // later calls return the same address.
    auto& label = labels[key];
    if (!label) label = std::make_unique<const Label>(Label{name, tag});
    return label.get();
}

SceneObject::SceneObject(const std::string& name) : transform_(*this) {
    static const std::string untagged = "Untagged";
    label_ = LabelOf(name, untagged);
}

SceneObject::~SceneObject() {
    // Children first, then components in reverse order of addition.
    children_.clear();
    while (!components_.empty()) components_.pop_back();
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    World* w = World::CurrentOrNull();
    if (!scene_ || !w) return;  // still being built: the world runs the lifecycle on adoption
    // A root has no parent to hold it back, so it counts as having an active one.
    const bool parentActive = !parent_ || parent_->activeInHierarchy_;
    auto changed = w->ScratchObjects();
    w->ActivateAttachedInternal(*this, parentActive, *changed);
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
    // Under the same parent only the order changes. A null parent does not stop here, so a root
    // goes on to be detached and attached again.
    if (parent == parent_ && parent) {
        SetAsLastSibling();
        return;
    }
    for (SceneObject* p = parent; p; p = p->parent_)
        if (p == this) return;  // cannot move under its own subtree
    // The world pose is read before detaching, because it is composed through the old parent
    // chain.
    const Vec3 pos = transform_.position();
    const Quat rot = transform_.rotation();
    const Vec3 scale = transform_.lossyScale();
    World* w = World::CurrentOrNull();
    if (!scene_ || !w) {
        // Building: plain tree surgery on detached objects.
        if (!parent) return;
        std::unique_ptr<SceneObject> owned;
        if (parent_) {
            auto& v = parent_->children_;
            auto it = std::find_if(v.begin(), v.end(), [&](const auto& c) { return c.get() == this; });
            if (it != v.end()) {
                // Ownership moves out first; erasing a slot that still owned this object would
                // destroy it in the middle of the call.
                owned = std::move(*it);
                v.erase(it);
            }
        }
        if (!owned) return;
        owned->parent_ = parent;
        owned->transform().Touch();
        parent->children_.push_back(std::move(owned));
        return;
    }
    // With a null parent the object stays in its own scene; otherwise it joins the parent's scene.
    Scene* scene = parent ? parent->scene_ : scene_;
    auto owned = w->Detach(*this);
    if (!owned) return;
    w->Attach(std::move(owned), parent, scene);
    if (worldPositionStays) {
        transform_.SetPosition(pos);
        transform_.SetRotation(rot);
        const Vec3 ps = parent ? parent->transform_.lossyScale() : kVec3One;
        // Dividing by the parent's scale keeps the world scale: 6 under a parent of 2 becomes a
        // local 3. An axis where the parent's scale is zero takes the old world value, avoiding a
        // division by zero.
        transform_.SetLocalScale(Vec3(ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                                      ps.z != 0 ? scale.z / ps.z : scale.z));
    }
    // The new parent may differ in active state from the old one, so activation is worked out
    // again after the move.
    const bool parentActive = !parent_ || parent_->activeInHierarchy_;
    auto changed = w->ScratchObjects();
    w->ActivateAttachedInternal(*this, parentActive, *changed);
}

int SceneObject::GetSiblingIndex() const {
    if (!parent_ && !scene_) return -1;
    const auto& v = parent_ ? parent_->children_ : scene_->roots_;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].get() == this) return static_cast<int>(i);
    return -1;
}

// The largest size_t is cut down to the list's end by the clamp in SetSiblingIndex.
void SceneObject::SetAsLastSibling() { SetSiblingIndex(static_cast<size_t>(-1)); }

void SceneObject::SetSiblingIndex(size_t index) {
    auto* v = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
    if (!v) return;
    auto it = std::find_if(v->begin(), v->end(), [&](const auto& c) { return c.get() == this; });
    if (it == v->end()) return;
    auto owned = std::move(*it);
    v->erase(it);
    // The index counts positions after the removal: moving A to 2 in A, B, C leaves B, C, then
    // inserts at the end, giving B, C, A.
    index = std::min(index, v->size());
    v->insert(v->begin() + static_cast<std::ptrdiff_t>(index), std::move(owned));
}

SceneObject* SceneObject::FindChild(const std::string& name) const {
    for (const auto& c : children_)
        if (c->label_->name == name) return c.get();
    return nullptr;
}

SceneObject* SceneObject::FindDescendant(const std::string& name) const {
    for (const auto& c : children_) {
        if (c->label_->name == name) return c.get();
        if (SceneObject* d = c->FindDescendant(name)) return d;
    }
    return nullptr;
}

bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
    for (const SceneObject* p = this; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

SceneObject& SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return *o;
}

SceneObject& SceneObject::AddChild(std::unique_ptr<SceneObject> child) {
    World* w = World::CurrentOrNull();
    if (scene_ && w) return w->Adopt(std::move(child), this);
    child->parent_ = this;
    child->transform().Touch();
    children_.push_back(std::move(child));
    return *children_.back();
}

SceneObject& SceneObject::CreateChild(const std::string& name) { return AddChild(std::make_unique<SceneObject>(name)); }

// Owner, callbacks and order are filled in before the world or any hook sees the component.
// Outside an active object of a live scene, Awake is not run here.
void SceneObject::AddComponentPtr(std::unique_ptr<Component> c, uint8_t callbacks, int order) {
    Component& ref = *c;
    ref.owner_ = this;
    ref.callbacks_ = callbacks;
    ref.orderIndex_ = Component::OrderIndexOf(order);
    ref.seq_ = g_componentSeq++;
    components_.push_back(std::move(c));
    World* w = World::CurrentOrNull();
    if (!w) return;
    w->RegisterComponent(ref);
    if (!scene_ || !activeInHierarchy_) return;
    // Awake may destroy this component or deactivate its object, so the id is kept and resolved
    // afterwards instead of trusting the reference.
    const ObjectId id = ref.Id();
    // Set before the hook, so code reached from inside Awake already finds the component marked.
    ref.awoken_ = true;
    Component::CallHook(ref, "Awake", [&] { ref.Awake(); });
    if (auto* live = static_cast<Component*>(Object::Resolve(id)); live && live->enabled_ && activeInHierarchy_)
        w->EnableComponent(*live);
}

}  // namespace eng
