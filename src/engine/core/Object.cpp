#include "engine/core/Object.h"

namespace eng {

Object::Object() {
    uint32_t index;
    if (!freeList_.empty()) {
        index = freeList_.back();
        freeList_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[index];
    s.object = this;
    id_ = ObjectId{index, s.generation};
}

Object::~Object() {
    Slot& s = slots_[id_.index];
    s.object = nullptr;
    if (++s.generation == 0) s.generation = 1;
    freeList_.push_back(id_.index);
}

}  // namespace eng
