/*
 * Gives each new object a slot in the shared table, reusing freed slots before adding a chunk, and
 * releases it on destruction.
 */
#include "engine/core/Object.h"

namespace eng {

Object::Object() {
    uint32_t index;
    if (!freeList_.empty()) {
        index = freeList_.back();
        freeList_.pop_back();
    } else {
        index = slotCount_++;
        if ((index & (kChunkSlots - 1)) == 0) chunks_.push_back(std::make_unique<Slot[]>(kChunkSlots));
    }
    Slot& s = SlotAt(index);
    s.object = this;
    id_ = ObjectId{index, s.generation};
}

Object::~Object() {
    Slot& s = SlotAt(id_.index);
    s.object = nullptr;
    // Wrapping past the maximum skips 0, which marks an empty id.
    if (++s.generation == 0) s.generation = 1;
    freeList_.push_back(id_.index);
}

}  // namespace eng
