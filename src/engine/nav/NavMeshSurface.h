#pragma once
#include <memory>
#include <utility>

#include "engine/content/JsonReader.h"
#include "engine/core/Component.h"
#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMesh.h"

namespace eng {

class Scene;

template <>
struct EnumNames<NavPartition> {
    static constexpr bool defined = true;
    static constexpr std::pair<const char*, NavPartition> values[] = {
        {"Watershed", NavPartition::Watershed}, {"Monotone", NavPartition::Monotone}, {"Layers", NavPartition::Layers}};
};

// The navigation mesh of a level. When its scene has finished loading it collects the scene's
// NavMeshWalkable and NavMeshObstacle boxes (plus `extraGeometry`, given from code) and builds
// the mesh, which is the active one while this surface is enabled. A surface added to a scene
// that is already loaded builds before its first frame; `Build()` rebuilds at any time.
class NavMeshSurface : public Component {
public:
    NavBuildSettings settings;
    bool includeInactive = false;  // also collect boxes on inactive objects and disabled components
    bool buildOnLoad = true;

    template <class V>
    void Reflect(V& v) {
        settings.Reflect(v);
        v("includeInactive", includeInactive);
        v("buildOnLoad", buildOnLoad);
    }

    // Walkable surfaces and obstacles given from code, built together with the scene's boxes.
    NavGeometry extraGeometry;

    NavMeshSurface();
    ~NavMeshSurface() override;

    // Builds the mesh from the scene's boxes, or assembles the tiles of an earlier build of the
    // same geometry and settings from the current NavMeshCache (and keeps a new build there).
    bool Build();
    // Whether the last Build assembled a kept build rather than voxelising.
    bool assembled() const { return assembled_; }
    void CollectGeometry(NavGeometry& out) const;
    // Asks for a rebuild on the next frame, once the mesh has been built (boxes changed).
    void MarkDirty();
    bool dirty() const { return dirty_; }
    NavMesh& mesh() { return *mesh_; }
    const NavMesh& mesh() const { return *mesh_; }

    // The enabled surface of a scene, or nullptr.
    static NavMeshSurface* ForScene(const Scene* scene);

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void StopListening();

    std::unique_ptr<NavMesh> mesh_;
    int loadListener_ = 0;
    bool buildPending_ = false;
    bool buildAttempted_ = false;
    bool dirty_ = false;
    bool assembled_ = false;
};

}  // namespace eng
