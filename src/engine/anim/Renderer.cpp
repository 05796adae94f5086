#include "engine/anim/Renderer.h"

#include <cmath>

#include "engine/anim/MeshFilter.h"
#include "engine/anim/TrailRenderer.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace eng {

void Renderer::OnEnable() {
    if (shownIndex_ >= 0) return;
    shownIndex_ = static_cast<int32_t>(shown_.size());
    shown_.push_back({this, &world(), gameObject().layer(), dynamic_cast<const TrailRenderer*>(this) != nullptr});
}

void Renderer::Unlist() {
    if (shownIndex_ < 0) return;
    const size_t i = static_cast<size_t>(shownIndex_);
    shown_[i] = shown_.back();
    const_cast<Renderer*>(shown_[i].renderer)->shownIndex_ = static_cast<int32_t>(i);
    shown_.pop_back();
    shownIndex_ = -1;
}

void Renderer::OnDisable() { Unlist(); }
void Renderer::OnDestroy() { Unlist(); }

void Renderer::SetTexture(const std::string& property, const std::string& texture) {
    for (TextureOverride& o : textureOverrides)
        if (o.property == property) {
            o.texture = texture;
            return;
        }
    textureOverrides.push_back(TextureOverride{property, texture});
}

const std::string* Renderer::GetTexture(const std::string& property) const {
    for (const TextureOverride& o : textureOverrides)
        if (o.property == property) return &o.texture.str();
    return nullptr;
}

const std::string& Renderer::DrawnMesh() const {
    if (mesh.empty())
        if (const MeshFilter* f = GetComponent<MeshFilter>()) return f->mesh;
    return mesh;
}

Bounds Renderer::WorldBounds() const {
    const Mat4 m = transform().localToWorldMatrix();
    const Vec3 center = Vec3(m * Vec4(localBounds.center, 1.0f));
    // Half extents of the transformed box: each world axis sums the absolute matrix entries.
    const Vec3 h = localBounds.size * 0.5f;
    Vec3 half(0.0f);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) half[row] += std::fabs(m[col][row]) * h[col];
    return Bounds{center, half * 2.0f};
}

}  // namespace eng
