/*
 * Keeps the static list of shown renderers up to date as components are enabled, disabled and
 * destroyed, and answers what a renderer draws: its texture overrides, its mesh and its world box.
 * Each listed renderer stores its own position in the list, so it can be removed without a search.
 * OnDisable and OnDestroy may both run, since removing an unlisted renderer does nothing.
 */
#include "engine/anim/Renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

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
    // The last entry fills the gap, so order is not kept: removing index 1 of 4 moves entry 3 to 1
    // and updates its shownIndex_. If this renderer is last it is written onto itself, which is
    // why its own index is reset at the end.
    shown_[i] = shown_.back();
    const_cast<Renderer*>(shown_[i].renderer)->shownIndex_ = static_cast<int32_t>(i);
    shown_.pop_back();
    shownIndex_ = -1;
}

void Renderer::OnDisable() { Unlist(); }
void Renderer::OnDestroy() { Unlist(); }

void Renderer::SetTexture(const std::string& property, const std::string& texture) {
    if (const std::string* current = GetTexture(property); current && *current == texture) return;
    // Built in a list kept for the next call: a client painted at its spawn allocates nothing
    // once its palette's list is held.
    thread_local std::vector<TextureOverride> list;
    list.assign(textureOverrides.begin(), textureOverrides.end());
    const auto it = std::find_if(list.begin(), list.end(), [&](const TextureOverride& o) { return o.property == property; });
    if (it != list.end()) it->texture = texture;
    else list.push_back(TextureOverride{property, texture});
    textureOverrides = InternedList<TextureOverride>::Of(list);
}

const std::string* Renderer::GetTexture(const std::string& property) const {
    const TextureOverride* o = textureOverrides.Find([&](const TextureOverride& e) { return e.property == property; });
    return o ? &o->texture.str() : nullptr;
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
    // Without the absolute values, negative entries would cancel out. A unit box turned 45 degrees
    // about z gets 0.707 * 0.5 twice, so its half extent in x is about 0.707.
    Vec3 half(0.0f);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) half[row] += std::fabs(m[col][row]) * h[col];
    return Bounds{center, half * 2.0f};
}

}  // namespace eng
