/*
 * Builds a scene's navigation mesh and decides when it is the active one. Awake either waits for
 * the scene to finish loading or leaves the build to Start; later box changes set a flag that
 * Update turns into a rebuild. Build gathers the geometry, tries the current cache, and voxelises
 * when that yields nothing usable. Enabled surfaces stand in a shared list, through which ForScene
 * finds them.
 */
#include "engine/nav/NavMeshSurface.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshCache.h"
#include "engine/nav/NavMeshWalkable.h"

namespace eng {
namespace {

// In order of enabling. The pointers own nothing, so OnDisable and the destructor both take the
// surface out.
std::vector<NavMeshSurface*> g_enabled;

template <class T>
void Collect(const Scene& scene, bool includeInactive, NavGeometry& out) {
    std::vector<T*> found;
    for (const auto& root : scene.rootObjects()) root->GetComponentsInChildren<T>(found, includeInactive);
    for (const T* c : found)
        if (includeInactive || c->enabled()) c->AddTo(out);
}

}  // namespace

NavMeshSurface::NavMeshSurface() : mesh_(std::make_unique<NavMesh>()) {}

NavMeshSurface::~NavMeshSurface() { std::erase(g_enabled, this); }

NavMeshSurface* NavMeshSurface::ForScene(const Scene* scene) {
    if (!scene) return nullptr;
    // Searched backwards, so the surface enabled last wins when a scene has several.
    for (auto it = g_enabled.rbegin(); it != g_enabled.rend(); ++it)
        if ((*it)->gameObject().scene() == scene) return *it;
    return nullptr;
}

void NavMeshSurface::Awake() {
    if (!buildOnLoad) return;
    const Scene* scene = gameObject().scene();
    if (scene && !scene->isLoaded()) {
        // Boxes later in the scene are not active yet: build once the whole scene is in.
        loadListener_ = world().AddSceneLoadedListener([self = Ref<NavMeshSurface>(this)](Scene& loaded) {
            NavMeshSurface* s = self.Get();
            // The listener hears of every scene loaded and may outlast the surface, hence the weak
            // check and the scene comparison.
            if (!s || s->gameObject().scene() != &loaded) return;
            s->StopListening();
            s->Build();
        });
    } else {
        buildPending_ = true;
    }
}

void NavMeshSurface::OnEnable() {
    g_enabled.push_back(this);
    if (mesh_->built()) mesh_->MakeActive();
}

void NavMeshSurface::Start() {
    if (buildPending_) Build();
}

void NavMeshSurface::Update() {
    if (dirty_) Build();
}

void NavMeshSurface::OnDisable() {
    std::erase(g_enabled, this);
    mesh_->Deactivate();
}

void NavMeshSurface::OnDestroy() { StopListening(); }

void NavMeshSurface::StopListening() {
    if (loadListener_ == 0) return;
    if (World* w = World::CurrentOrNull()) w->RemoveSceneLoadedListener(loadListener_);
    loadListener_ = 0;
}

void NavMeshSurface::MarkDirty() {
    // Changes before the first attempt are ignored, since that build collects the boxes anyway.
    if (buildAttempted_) dirty_ = true;
}

void NavMeshSurface::CollectGeometry(NavGeometry& out) const {
    out.Append(extraGeometry);
    if (const Scene* scene = gameObject().scene()) {
        Collect<NavMeshWalkable>(*scene, includeInactive, out);
        Collect<NavMeshObstacle>(*scene, includeInactive, out);
    }
}

bool NavMeshSurface::Build() {
    buildPending_ = false;
    // Set even if the build then fails, so that a box enabled later can trigger another try.
    buildAttempted_ = true;
    dirty_ = false;
    NavGeometry geometry;
    CollectGeometry(geometry);
    bool built = false;
    assembled_ = false;
    if (const NavMeshCache* cache = NavMeshCache::Current()) {
        // A level whose geometry a kept build was made from takes that build's tiles.
        const NavBuildInputs inputs = NavBuildInputs::Of(geometry, settings);
        if (std::optional<NavTiles> kept = cache->Find(inputs)) {
            built = assembled_ = mesh_->Assemble(geometry, settings, *kept);
            if (!built) Log::Error("navigation surface '{}': the kept build does not fit the level; building the mesh anew", name());
        }
        if (!built) {
            NavTiles tiles;
            built = mesh_->Build(geometry, settings, &tiles);
            // Only a successful build is kept; an empty result is worked out again next time.
            if (built) cache->Keep(inputs, tiles);
        }
    } else {
        built = mesh_->Build(geometry, settings);
    }
    if (!built) {
        Log::Warn("navigation surface '{}': no walkable area was built from {} triangles", name(),
                  geometry.indices().size() / 3);
        // Takes the previous mesh out of use, as it no longer matches the level.
        mesh_->Deactivate();
        return false;
    }
    Log::Dev("navigation surface '{}': {} polygons in {:.1f} ms{}", name(), mesh_->polygonCount(), mesh_->buildMilliseconds(),
             assembled_ ? " (kept build)" : "");
    // A surface built while disabled gets its mesh activated later, by OnEnable.
    if (isActiveAndEnabled()) mesh_->MakeActive();
    return true;
}

}  // namespace eng
