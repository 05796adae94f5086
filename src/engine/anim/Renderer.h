#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/InternedList.h"
#include "engine/core/Name.h"
#include "engine/math/Math.h"

namespace eng {

// A texture set on one renderer only, over its shared material: renderers share a material and
// still differ in colour.
struct TextureOverride {
    Name property;
    Name texture;
    template <class V> void Reflect(V& v) {
        v("property", property);
        v("texture", texture);
    }
    bool operator==(const TextureOverride&) const = default;
};

// What the window draws for an object: shown while the component is enabled (SetEnabled);
// material and mesh are asset ids (names held once: every client carries a dozen renderers). `localBounds` is the box the drawing fills, in the object's
// own space; headless code reads it for visibility tests.
class Renderer : public Component {
public:
    Name material;
    Name mesh;  // skinned renderers carry their mesh; others take it from a MeshFilter
    // Held once for every renderer with the same overrides (clients share a few palettes).
    InternedList<TextureOverride> textureOverrides;
    Bounds localBounds{Vec3(0.0f), Vec3(1.0f)};

    template <class V> void Reflect(V& v) {
        v("material", material);
        v("mesh", mesh);
        v("textureOverrides", textureOverrides);
        v("boundsCenter", localBounds.center);
        v("boundsSize", localBounds.size);
    }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The renderers shown now (enabled, on active objects) in every world, with their world and
    // layer copied beside them: a drawing pass walks this list instead of every renderer.
    struct Shown {
        const Renderer* renderer;
        const World* world;
        int layer;
        bool trail;  // a TrailRenderer: drawn as its trail, not as a shape
    };
    static const std::vector<Shown>& ShownRenderers() { return shown_; }

    void SetTexture(const std::string& property, const std::string& texture);
    // The override for `property`, or nullptr when the shared material's texture shows.
    const std::string* GetTexture(const std::string& property) const;
    void ClearTextureOverrides() { textureOverrides = {}; }
    // The mesh drawn: this renderer's own, else the MeshFilter's on the same object.
    const std::string& DrawnMesh() const;
    // `localBounds` through the object's world transform, as an axis-aligned box.
    Bounds WorldBounds() const;

private:
    void Unlist();
    inline static std::vector<Shown> shown_;
    int32_t shownIndex_ = -1;
};

}  // namespace eng
