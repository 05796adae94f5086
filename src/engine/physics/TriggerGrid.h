#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/math/Math.h"

namespace eng {

// Broad phase of the trigger test: a uniform grid over the ground plane (x, z) holding the
// triggers' bounds, rebuilt every step. A query visits the triggers whose cells the queried
// bounds touch, each once, so its cost grows with the triggers nearby. Height is left to the
// exact test. Boxes that would cover too many cells are kept aside and visited by every query;
// a query that would cover too many cells visits every trigger. Allocates only while growing.
class TriggerGrid {
public:
    void Begin(float cellSize);
    void Add(uint32_t id, const Vec3& min, const Vec3& max);
    void Finish();

    // Calls f(id) once for every trigger that may overlap [min, max].
    template <class F> void Query(const Vec3& min, const Vec3& max, F&& f);

    float cellSize() const { return cellSize_; }

private:
    struct Range {
        int32_t x0, z0, x1, z1;
    };
    struct Staged {
        uint32_t id;
        Range r;
    };
    static constexpr int64_t kMaxCellsPerBox = 64;

    bool CellRange(const Vec3& min, const Vec3& max, Range& r) const;
    uint32_t Bucket(int32_t x, int32_t z) const {
        const uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(z) * 19349663u;
        return h & mask_;
    }
    bool Visit(uint32_t id) {
        if (stamp_[id] == query_) return false;
        stamp_[id] = query_;
        return true;
    }
    void NextQuery();

    float cellSize_ = 1.0f;
    float inv_ = 1.0f;
    uint32_t mask_ = 0;
    uint32_t query_ = 0;
    std::vector<Staged> staged_;
    std::vector<uint32_t> all_;
    std::vector<uint32_t> oversized_;
    std::vector<uint32_t> start_;  // bucket b holds items_[start_[b] .. start_[b + 1])
    std::vector<uint32_t> fill_;
    std::vector<uint32_t> items_;
    std::vector<uint32_t> stamp_;  // by id: the last query that visited it
};

template <class F> void TriggerGrid::Query(const Vec3& min, const Vec3& max, F&& f) {
    if (all_.empty()) return;
    Range r;
    if (!CellRange(min, max, r) ||
        int64_t(r.x1 - r.x0 + 1) * int64_t(r.z1 - r.z0 + 1) > kMaxCellsPerBox) {
        for (uint32_t id : all_) f(id);
        return;
    }
    NextQuery();
    for (int32_t x = r.x0; x <= r.x1; ++x)
        for (int32_t z = r.z0; z <= r.z1; ++z) {
            const uint32_t b = Bucket(x, z);
            for (uint32_t k = start_[b]; k < start_[b + 1]; ++k)
                if (Visit(items_[k])) f(items_[k]);
        }
    for (uint32_t id : oversized_) f(id);
}

}  // namespace eng
