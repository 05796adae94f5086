#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/OwnedList.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeCast.h"

namespace eng {

class Scene;
class World;

// A node of a scene: name, tag, layer, active flag, transform, ordered children, components.
// Owned by its parent, or by its scene when it is a root.
class SceneObject : public Object {
public:
    explicit SceneObject(const std::string& name = "GameObject");
    ~SceneObject() override;

    // Names and tags are held once per process for every object that carries the same pair (a
    // level has thousands of objects and a few hundred names): name objects from a bounded set.
    const std::string& name() const { return label_->name; }
    void SetName(const std::string& name) { label_ = LabelOf(name, label_->tag); }
    const std::string& tag() const { return label_->tag; }
    void SetTag(const std::string& tag) { label_ = LabelOf(label_->name, tag); }
    bool CompareTag(const std::string& tag) const { return label_->tag == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) {
        if (layer == layer_) return;
        layer_ = layer;
        // An object still being built (in no scene yet) has no enabled component, so nobody
        // holds a copy of its layer: a collider's copy is taken when it registers.
        if (scene_) ++layerChanges_;
    }
    // Counts layer changes of objects in a scene, so that holders of a copy of some object's
    // layer (the physics' layer filter) can tell by one number whether any copy may be stale.
    static uint64_t layerChanges() { return layerChanges_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Deactivating calls OnDisable on the subtree's enabled components and stops their
    // routines; activating runs Awake (first time) and OnEnable.
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    SceneObject* parent() const { return parent_; }
    // Moves under `parent` (nullptr: to the root of the object's scene), keeping the world pose
    // when `worldPositionStays`. The object becomes the parent's last child.
    void SetParent(SceneObject* parent, bool worldPositionStays = true);
    size_t childCount() const { return children_.size(); }
    SceneObject* GetChild(size_t i) const { return children_[i].get(); }
    const OwnedList<SceneObject>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetAsLastSibling();
    void SetSiblingIndex(size_t index);
    // First direct child with this name, or nullptr.
    SceneObject* FindChild(const std::string& name) const;
    // First object of the subtree (self excluded, depth first) with this name, or nullptr.
    SceneObject* FindDescendant(const std::string& name) const;
    bool IsChildOf(const SceneObject& ancestor) const;
    // Adds a child (last); in a live scene its lifecycle runs before this returns.
    SceneObject& AddChild(std::unique_ptr<SceneObject> child);
    // Room for that many components and children, so that an object built from a known
    // description holds no spare slots (many objects, such as clients, are built at once).
    void Reserve(size_t components, size_t children) {
        components_.reserve(components);
        children_.reserve(children);
    }
    SceneObject& CreateChild(const std::string& name);
    SceneObject& root();

    Scene* scene() const { return scene_; }
    bool destroyRequested() const { return destroyRequested_; }

    // Adds a component; in a live scene its Awake and OnEnable run before this returns.
    template <class T, class... Args>
    T& AddComponent(Args&&... args);
    void AddComponentPtr(std::unique_ptr<Component> c, uint8_t callbacks, int order);
    const OwnedList<Component>& components() const { return components_; }

    // Lookups by type match derived types too (as dynamic_cast does), through CachedCast.
    template <class T> T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = CachedCast<T>(c.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = CachedCast<T>(c.get())) out.push_back(t);
        return out;
    }
    // Depth first, self included; inactive objects are skipped unless includeInactive.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const auto& ch : children_)
            if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (const auto& c : components_)
            if (auto* t = CachedCast<T>(c.get())) out.push_back(t);
        for (const auto& ch : children_) ch->GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren<T>(out, includeInactive);
        return out;
    }
    // Calls f(T&) for each component of type T in the order GetComponentsInChildren lists them,
    // without building the list. f may change the components, not add or remove any.
    template <class T, class F> void ForEachComponentInChildren(F&& f, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (const auto& c : components_)
            if (auto* t = CachedCast<T>(c.get())) f(*t);
        for (const auto& ch : children_) ch->ForEachComponentInChildren<T>(f, includeInactive);
    }
    template <class T> T* GetComponentInParent(bool includeInactive = false) const {
        for (const SceneObject* o = this; o; o = o->parent_) {
            if (!includeInactive && !o->activeInHierarchy_) continue;
            if (T* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }

private:
    friend class World;
    friend class Scene;
    friend class Transform;  // finds its object from its own address

    // An object's name and tag, held once per process for every object that carries the pair.
    struct Label {
        std::string name;
        std::string tag;
    };
    static const Label* LabelOf(const std::string& name, const std::string& tag);

    const Label* label_;
    int layer_ = 0;
    static inline uint64_t layerChanges_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyRequested_ = false;
    Transform transform_;
    SceneObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    OwnedList<SceneObject> children_;
    OwnedList<Component> components_;
};

template <class T, class... Args>
T& SceneObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    AddComponentPtr(std::move(c), detail::CallbacksOf<T>(), T::ExecutionOrder);
    return ref;
}

template <class T> T* Component::GetComponent() const { return owner_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent(bool includeInactive) const {
    return owner_->GetComponentInParent<T>(includeInactive);
}
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return owner_->GetComponentsInChildren<T>(includeInactive);
}

}  // namespace eng
