/*
 * Turns one frame of the scene into flat buffers of shape instances, line vertices, points and
 * progress marks. Build empties the buffers first, stops there when no world is to be shown, and
 * otherwise fills them in turn from walkable ground, the clients' list, the shown renderers,
 * paths, playing effects and working objectives. Visitors come from the clients' list, so
 * renderers on their layer are left out to avoid drawing them twice. Two caches outlive the frame:
 * the look of each mesh name and the clothes colour of each visitor's object slot. The palette
 * functions depend only on their arguments, so a name or id keeps its colour during a run.
 */
#include "WorldDrawList.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstdlib>

#include "engine/anim/ParticleSystem.h"
#include "engine/anim/Renderer.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshWalkable.h"
#include "game/simulation/CarWaypoint.h"
#include "game/simulation/ClientAgent.h"
#include "game/simulation/ClientsController.h"
#include "game/simulation/ProgressableObjective.h"
#include "game/simulation/SkiTrail.h"
#include "game/simulation/SnowLift.h"
#include "engine/ui/Widgets.h"
#include "game/ui/BaseView.h"

namespace slopeside::desktop {

using eng::Mat4;
using eng::Vec3;
using eng::Vec4;

const Vec4 Palette::sky{0.56f, 0.72f, 0.87f, 1.0f};
// Build gives this colour to the slabs it makes from walkable boxes.
const Vec4 Palette::snow{0.93f, 0.95f, 0.98f, 1.0f};

namespace {

// The layer of the visitors' own parts (body, carried items): drawn from the clients' list.
constexpr int kAgentLayer = 9;

// One row of the mesh colour table; the prefix is compared with the start of the mesh name, case
// included.
struct NamedColor {
    const char* prefix;
    Vec4 color;
};

// Models by the start of their mesh name (the longest match wins).
const NamedColor kMeshColors[] = {
    {"parkEntrance", {0.70f, 0.42f, 0.24f, 1}}, {"automat", {0.86f, 0.22f, 0.20f, 1}},
    {"skiRental", {0.22f, 0.45f, 0.80f, 1}},   {"bar", {0.58f, 0.30f, 0.16f, 1}},
    {"shop", {0.92f, 0.62f, 0.12f, 1}},        {"restaurant", {0.76f, 0.30f, 0.32f, 1}},
    {"jacuzzi", {0.30f, 0.76f, 0.86f, 1}},     {"massages", {0.68f, 0.50f, 0.80f, 1}},
    {"skiSchool", {0.95f, 0.52f, 0.12f, 1}},   {"observationTower", {0.50f, 0.52f, 0.58f, 1}},
    {"toiToi", {0.22f, 0.60f, 0.30f, 1}},      {"construction_site", {0.80f, 0.70f, 0.25f, 1}},
    {"snow_cannon", {0.40f, 0.42f, 0.48f, 1}}, {"car_1", {0.80f, 0.12f, 0.14f, 1}},
    {"car_2", {0.15f, 0.30f, 0.75f, 1}},       {"car_3", {0.95f, 0.85f, 0.20f, 1}},
    {"bus", {0.95f, 0.70f, 0.10f, 1}},         {"carrier", {0.22f, 0.22f, 0.28f, 1}},
    {"snowLift", {0.55f, 0.56f, 0.62f, 1}},    {"parking", {0.36f, 0.37f, 0.40f, 1}},
    {"skis", {0.85f, 0.10f, 0.12f, 1}},        {"snowboard", {0.12f, 0.12f, 0.14f, 1}},
    {"teacher", {0.95f, 0.30f, 0.10f, 1}},     {"office", {0.60f, 0.46f, 0.32f, 1}},
    {"slalom", {0.90f, 0.20f, 0.20f, 1}},      {"timer_board", {0.15f, 0.15f, 0.18f, 1}},
    {"practice_belt", {0.30f, 0.30f, 0.34f, 1}}, {"entrance_door", {0.45f, 0.28f, 0.16f, 1}},
};

// Visitors' jackets: bright colours that stand out against snow and each other.
const Vec4 kJackets[] = {
    {0.90f, 0.15f, 0.20f, 1}, {0.10f, 0.45f, 0.90f, 1}, {0.10f, 0.70f, 0.30f, 1}, {0.95f, 0.55f, 0.05f, 1},
    {0.60f, 0.20f, 0.75f, 1}, {0.95f, 0.85f, 0.10f, 1}, {0.05f, 0.70f, 0.75f, 1}, {0.90f, 0.35f, 0.65f, 1},
};

// Mixes the bits so that neighbouring ids do not give neighbouring colours. Each step can be
// undone (shifted xor, odd multiplier), so two different inputs never give the same 32-bit result;
// clashes arise only when a caller reduces it. Zero stays zero.
uint32_t Hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// The colour of a visitor's clothes: the palette texture its body was dressed in
// ("palette_N"), else one drawn from its id.
Vec4 ClothesColor(const ClientAgent& c) {
    // Each link of this chain may be absent: the body object, its renderer, the texture. If one
    // is, or if the name has nothing after the eight characters of "palette_", the colour comes
    // from the id instead.
    if (const eng::SceneObject* body = c.animatorObject.Get())
        if (const auto* r = body->GetComponent<eng::Renderer>())
            if (const std::string* t = r->GetTexture("_BaseMap"); t && t->size() > 8 && t->compare(0, 8, "palette_") == 0) {
                // The number wraps around the eight jackets: "palette_11" gives 11 % 8 = 3, the
                // orange one.
                const int n = std::atoi(t->c_str() + 8);
                return kJackets[static_cast<size_t>(n) % (sizeof(kJackets) / sizeof(kJackets[0]))];
            }
    const eng::ObjectId id = c.gameObject().Id();
    return Palette::OfVisitor(id.index, id.generation);
}

}  // namespace

// Looks for the longest table prefix of the name, lightens stands and cabins, and falls back to a
// hashed colour for names the table does not know. An empty name keeps the plain grey.
Vec4 Palette::OfMesh(const std::string& mesh) {
    size_t best = 0;
    Vec4 color(0.6f, 0.6f, 0.6f, 1.0f);
    for (const NamedColor& c : kMeshColors) {
        const size_t n = std::char_traits<char>::length(c.prefix);
        // The strict comparison makes the result independent of table order: a longer prefix
        // replaces a shorter one, never the reverse.
        if (n > best && mesh.compare(0, n, c.prefix) == 0) {
            best = n;
            color = c.color;
        }
    }
    // Stands and cabins are lighter than the deck they stand on.
    if (mesh.find("_stand") != std::string::npos || mesh.find("_cabin") != std::string::npos)
        color = glm::mix(color, Vec4(1.0f), 0.4f);
    // This comes after the lightening and overwrites it, so only names with a table prefix end up
    // lighter: "bar_stand" turns red 0.58 into 0.58 * 0.6 + 0.4 = 0.748.
    if (best == 0 && !mesh.empty()) {
        const uint32_t h = Hash(static_cast<uint32_t>(std::hash<std::string>{}(mesh)));
        // Each channel takes its own byte of the hash and lands between 0.35 (byte 0) and 0.85
        // (byte 255), so unknown models are neither black nor as bright as the snow.
        color = Vec4(0.35f + 0.5f * ((h & 255) / 255.0f), 0.35f + 0.5f * (((h >> 8) & 255) / 255.0f),
                     0.35f + 0.5f * (((h >> 16) & 255) / 255.0f), 1.0f);
    }
    return color;
}

// The product wraps at 32 bits and is then combined with the generation, so a later visitor in a
// reused slot is hashed from a different key. The modulo picks one of the eight jackets.
Vec4 Palette::OfVisitor(uint32_t index, uint32_t generation) {
    return kJackets[Hash(index * 2654435761U ^ generation) % (sizeof(kJackets) / sizeof(kJackets[0]))];
}

// Counts boxes and cylinders together; lines, points and progress marks are not included.
size_t WorldDrawList::instanceCount() const {
    size_t n = 0;
    for (const auto& s : shapes) n += s.size();
    return n;
}

// Works out a mesh name's look at its first use and keeps it, so the prefix search and hashing are
// not repeated every frame. The returned reference stays valid as more names are added, because an
// unordered_map does not move its elements when it grows.
const WorldDrawList::MeshLook& WorldDrawList::LookOf(const std::string& mesh) {
    auto it = looks_.find(mesh);
    if (it != looks_.end()) return it->second;
    MeshLook look{Shape::Box, Palette::OfMesh(mesh), false};
    if (mesh == "client_body" || mesh == "teacher_body") look.shape = Shape::Cylinder;
    if (mesh == "client_body") look.visitor = true;
    if (mesh == "snow_cannon") look.shape = Shape::Cylinder;
    return looks_.emplace(mesh, look).first->second;
}

// Each segment stores both of its ends, so the buffer is a list of separate pairs, not a strip: a
// cable of 48 steps takes 96 vertices.
void WorldDrawList::AddLine(const Vec3& a, const Vec3& b, const Vec4& c) {
    lines.push_back({a, c});
    lines.push_back({b, c});
}

// Draws a renderer as its local bounds: a shape of unit size around the origin is scaled to the
// bounds, moved to their centre and then placed by the object's own matrix.
void WorldDrawList::AddRenderer(const eng::Renderer& r) {
    const std::string& mesh = r.DrawnMesh();
    const MeshLook& look = LookOf(mesh);
    eng::Bounds b = r.localBounds;
    // Renderers whose bounds were never authored are a unit box standing on their origin.
    if (b.center == Vec3(0.0f) && b.size == Vec3(1.0f)) b.center.y = 0.5f;
    const eng::SceneObject& o = r.gameObject();
    const Mat4 world = o.transform().localToWorldMatrix();
    Mat4 model = glm::translate(world, b.center);
    // The scale is multiplied in last and so acts first, leaving the centre offset unscaled. The
    // floor of 0.02 keeps flat bounds from collapsing: a size of (2, 0, 3) becomes (2, 0.02, 3).
    model = glm::scale(model, glm::max(b.size, Vec3(0.02f)));
    Vec4 color = look.color;
    shapes[static_cast<int>(look.shape)].push_back({model, color});
}

// Adds lift cables, ski trails and road links. The curves are sampled at equal distances along
// their length, and each sample is joined to the one before it.
void WorldDrawList::AddPaths(const eng::World& world) {
    const Vec4 cable(0.12f, 0.12f, 0.14f, 1.0f);
    for (eng::Component* c : world.ComponentsOfExactType<SnowLiftPath>()) {
        const auto* p = static_cast<const SnowLiftPath*>(c);
        // Written as a negated comparison so that a length that is not a number is skipped along
        // with zero and negative ones.
        if (!p->isActiveAndEnabled() || !(p->Length() > 0.0f)) continue;
        constexpr int kSteps = 48;
        Vec3 prev = p->PointAtDistance(0.0f);
        for (int i = 1; i <= kSteps; ++i) {
            const Vec3 next = p->PointAtDistance(p->Length() * i / kSteps);
            AddLine(prev, next, cable);
            prev = next;
        }
    }
    const Vec4 track(0.55f, 0.68f, 0.85f, 1.0f);
    for (eng::Component* c : world.ComponentsOfExactType<SkiTrailPath>()) {
        const auto* p = static_cast<const SkiTrailPath*>(c);
        if (!p->isActiveAndEnabled() || !(p->curve.Length() > 0.0f)) continue;
        constexpr int kSteps = 24;
        Vec3 prev = p->curve.PointAtDistance(0.0f);
        for (int i = 1; i <= kSteps; ++i) {
            const Vec3 next = p->curve.PointAtDistance(p->curve.Length() * i / kSteps);
            // The small lift keeps a track at ground height out of the plane of the slab's top
            // face.
            AddLine(prev + Vec3(0, 0.05f, 0), next + Vec3(0, 0.05f, 0), track);
            prev = next;
        }
    }
    const Vec4 road(0.30f, 0.31f, 0.34f, 1.0f);
    for (eng::Component* c : world.ComponentsOfExactType<CarWaypoint>()) {
        const auto* w = static_cast<const CarWaypoint*>(c);
        if (!w->isActiveAndEnabled()) continue;
        const Vec3 a = w->transform().position() + Vec3(0, 0.03f, 0);
        // A link is drawn from the waypoint that lists it, so a pair that list each other is drawn
        // twice in the same place. References whose waypoint is gone are passed over.
        for (const auto& n : w->NextWaypoints())
            if (const CarWaypoint* to = n.Get()) AddLine(a, to->transform().position() + Vec3(0, 0.03f, 0), road);
    }
}

void WorldDrawList::Build(const eng::World& world, const eng::Camera* camera, double time) {
    time_ = time;
    // Everything is emptied before the early return below, so a frame without a world leaves no
    // shapes of the previous one behind.
    for (auto& s : shapes) s.clear();
    lines.clear();
    points.clear();
    progress.clear();
    visitors.clear();
    worldShown = camera && camera->renderingEnabled && WorldCamera::RenderingEnabled();
    // The view matrix is not updated on this path and still holds an earlier frame's value;
    // worldShown tells whether it belongs to this frame.
    if (!worldShown) return;
    viewProjection = camera->ViewProjection();

    // The ground and floors: each walkable box as a slab whose top is the walkable face.
    auto& boxes = shapes[static_cast<int>(Shape::Box)];
    for (eng::Component* c : world.ComponentsOfExactType<eng::NavMeshWalkable>()) {
        const auto* w = static_cast<const eng::NavMeshWalkable*>(c);
        if (!w->isActiveAndEnabled()) continue;
        const float top = w->center.y + w->size.y * 0.5f;
        // A thin walkable is thickened downwards only, so its top face stays where agents walk:
        // centre 0 and height 0.1 give top 0.05 and depth 0.2, a slab from -0.15 to 0.05.
        const float depth = std::max(w->size.y, 0.2f);
        Mat4 m = glm::translate(w->transform().localToWorldMatrix(), Vec3(w->center.x, top - depth * 0.5f, w->center.z));
        m = glm::scale(m, Vec3(w->size.x, depth, w->size.z));
        boxes.push_back({m, Palette::snow});
    }

    // Visitors from the clients' list: one shape each at the client's own pose (their shown
    // renderers sit on the agents' layer and are skipped below).
    if (const ClientsController* clients = ClientsController::Instance()) {
        auto& cylinders = shapes[static_cast<int>(Shape::Cylinder)];
        for (const auto& ref : clients->Agents()) {
            const ClientAgent* c = ref.Get();
            if (!c || !c->gameObject().activeInHierarchy()) continue;
            const eng::Transform& t = c->transform();
            // Clients stand at the root of their scene: their local pose is their pose.
            const bool root = t.parent() == nullptr;
            const Vec3 p = root ? t.localPosition() : t.position();
            const eng::Quat q = root ? t.localRotation() : t.rotation();
            const glm::mat3 r = glm::mat3_cast(q);
            // The matrix is built directly from the rotation's axes, scaled to 0.6 wide and 1.8
            // high. The centre is raised by half the height, so a client at height 2 has its
            // centre at 2.9 and its base at 2.
            Mat4 m(Vec4(r[0] * 0.6f, 0.0f), Vec4(r[1] * 1.8f, 0.0f), Vec4(r[2] * 0.6f, 0.0f),
                   Vec4(p.x, p.y + 0.9f, p.z, 1.0f));
            // The clothes are chosen once per visitor: their colour is kept by object slot.
            const eng::ObjectId id = c->gameObject().Id();
            // Growing to at least double keeps resizes rare as slots rise: with 100 entries, index
            // 100 asks for 200. The reference below must be taken after this, since a resize may
            // move the entries.
            if (id.index >= clothes_.size()) clothes_.resize(std::max<size_t>(id.index + 1, clothes_.size() * 2));
            auto& cached = clothes_[id.index];
            // A different generation means that the slot now belongs to another object, so the
            // colour is chosen again.
            if (cached.first != id.generation) cached = {id.generation, ClothesColor(*c)};
            const Vec4 color = cached.second;
            cylinders.push_back({m, color});
            visitors.push_back({Vec3(m[3]), color});
        }
    }
    // The list of shown renderers is shared by all worlds, hence the check against this one.
    for (const eng::Renderer::Shown& s : eng::Renderer::ShownRenderers())
        if (s.world == &world && s.layer != kAgentLayer && !s.trail) AddRenderer(*s.renderer);

    AddPaths(world);

    // Playing effects: a small cloud of points that drifts up and starts again.
    eng::ParticleSystem::PruneStarted();
    for (const auto& ref : eng::ParticleSystem::Started()) {
        const eng::ParticleSystem* p = ref.Get();
        if (!p || &p->world() != &world || !p->gameObject().activeInHierarchy() || !p->isEmitting()) continue;
        const Vec3 at = p->transform().position();
        for (int i = 0; i < 8; ++i) {
            // The points are an eighth of a cycle apart and a cycle lasts 1 / 0.8 = 1.25 seconds.
            // At time 10 point 3 has phase 0.375: height 1.75, opacity 0.625.
            const float phase = std::fmod(static_cast<float>(time_) * 0.8f + i * 0.125f, 1.0f);
            // Successive points are turned by about 137.5 degrees, which spreads them around the
            // centre instead of lining them up.
            const float angle = i * 2.39996f;
            points.push_back({at + Vec3(std::cos(angle) * 0.6f * phase, 1.0f + 2.0f * phase, std::sin(angle) * 0.6f * phase),
                              Vec4(1.0f, 1.0f, 1.0f, 1.0f - phase)});
        }
    }

    for (eng::Component* c : world.ComponentsOfExactType<ProgressableObjective>()) {
        auto* p = static_cast<ProgressableObjective*>(c);
        // The maximum must be above zero because it is the divisor below.
        if (!p->gameObject().activeInHierarchy() || !p->IsProgressing() || !(p->ProgressMaxValue > 0.0f)) continue;
        // Progress past its maximum still shows a full bar: 3 of 4 gives 0.75, 5 of 4 gives 1.
        const float fill = std::clamp(p->ProgressValue / p->ProgressMaxValue, 0.0f, 1.0f);
        progress.push_back({p->transform().position() + Vec3(0, 2.6f, 0), fill});
    }
}

}  // namespace slopeside::desktop
