/*
 * Files boxes by the square x/z cells they cover, ignoring height, with the cells mapped onto
 * buckets packed into one array. A build runs Begin, Add for each box, then Finish, which turns
 * the staged ranges into bucket lists. Boxes covering too many cells, or without a valid range, go
 * to oversized_ instead.
 */
#include "engine/physics/TriggerGrid.h"

#include <algorithm>

namespace eng {

void TriggerGrid::Begin(float cellSize) {
    cellSize_ = cellSize;
    inv_ = 1.0f / cellSize;
    staged_.clear();
    all_.clear();
    oversized_.clear();
}

bool TriggerGrid::CellRange(const Vec3& min, const Vec3& max, Range& r) const {
    // Cells beyond a billion units are not worth a grid; such boxes (and NaN) go the slow way.
    constexpr float kLimit = 1e9f;
    const float c[4] = {min.x * inv_, min.z * inv_, max.x * inv_, max.z * inv_};
    int32_t cell[4];
    for (int i = 0; i < 4; ++i) {
        if (!(std::abs(c[i]) < kLimit)) return false;
        const auto t = static_cast<int32_t>(c[i]);  // rounds towards zero: step down below it
        // -0.5 truncates to 0 and steps down to -1; -2.0 stays -2.
        cell[i] = t - (c[i] < static_cast<float>(t) ? 1 : 0);
    }
    r = {cell[0], cell[1], cell[2], cell[3]};
    return r.x1 >= r.x0 && r.z1 >= r.z0;
}

void TriggerGrid::Add(uint32_t id, const Vec3& min, const Vec3& max) {
    all_.push_back(id);
    if (id >= stamp_.size()) stamp_.resize(id + 1, query_);
    Range r;
    // The failure test must come first, as r is unset then; the 64-bit product cannot overflow.
    if (!CellRange(min, max, r) || int64_t(r.x1 - r.x0 + 1) * int64_t(r.z1 - r.z0 + 1) > kMaxCellsPerBox) {
        oversized_.push_back(id);
        return;
    }
    staged_.push_back({id, r});
}

void TriggerGrid::Finish() {
    size_t total = 0;
    for (const Staged& s : staged_) total += size_t(s.r.x1 - s.r.x0 + 1) * size_t(s.r.z1 - s.r.z0 + 1);
    size_t buckets = 64;
    while (buckets < total * 2) buckets *= 2;
    mask_ = static_cast<uint32_t>(buckets - 1);
    // Counts go one slot up, so the running sum yields each bucket's start: counts 2, 0, 3 become
    // 0, 2, 2, 5.
    start_.assign(buckets + 1, 0);
    for (const Staged& s : staged_)
        for (int32_t x = s.r.x0; x <= s.r.x1; ++x)
            for (int32_t z = s.r.z0; z <= s.r.z1; ++z) ++start_[Bucket(x, z) + 1];
    for (size_t b = 0; b < buckets; ++b) start_[b + 1] += start_[b];
    // Write cursors are a copy, keeping start_ intact.
    fill_.assign(start_.begin(), start_.end() - 1);
    items_.resize(total);
    // Staged in id order, so every bucket lists its triggers in id order.
    for (const Staged& s : staged_)
        for (int32_t x = s.r.x0; x <= s.r.x1; ++x)
            for (int32_t z = s.r.z0; z <= s.r.z1; ++z) items_[fill_[Bucket(x, z)]++] = s.id;
}

void TriggerGrid::NextQuery() {
    // On wrap-around old stamps could equal a reused number, so all are cleared and counting
    // resumes at 1.
    if (++query_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0u);
        query_ = 1;
    }
}

}  // namespace eng
