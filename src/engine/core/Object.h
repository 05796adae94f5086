#pragma once
#include <cstdint>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "engine/core/ObjectBlocks.h"

namespace eng {

// Stable identity of an engine object: a slot index plus the generation the slot had when the
// object was created. A destroyed object's slot gets a new generation, so old ids resolve to nothing.
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 never names a live object
    bool operator==(const ObjectId&) const = default;
    explicit operator bool() const { return generation != 0; }
};

// Base of everything a weak handle (Ref) can point at: scene objects and components.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId Id() const { return id_; }

    // Scene objects and components live in pooled blocks of their exact size (see ObjectBlocks):
    // a client spawned and destroyed in steady state costs no call to the general heap.
    static void* operator new(std::size_t size) { return detail::AllocateObjectBlock(size); }
    static void operator delete(void* block, std::size_t size) noexcept { detail::FreeObjectBlock(block, size); }
    // Over-aligned types bypass the pool.
    static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
    static void operator delete(void* block, std::size_t, std::align_val_t align) noexcept { ::operator delete(block, align); }

    // The live object behind an id, or nullptr once it has been destroyed.
    static Object* Resolve(ObjectId id) {
        if (id.index >= slotCount_) return nullptr;
        const Slot& s = chunks_[id.index >> kChunkBits][id.index & (kChunkSlots - 1)];
        return s.generation == id.generation ? s.object : nullptr;
    }

private:
    // Packed into 12 bytes (a client holds some fifty objects): the pointer is read unaligned,
    // which costs nothing on the processors we build for, and one slot in sixteen straddles two
    // cache lines.
    struct [[gnu::packed]] Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    static_assert(sizeof(Slot) == 12);
    // Slot table shared by every world of the process (tests create several worlds in a row).
    // It grows by fixed chunks: no copy and no unused half when a level holds many objects.
    static constexpr uint32_t kChunkBits = 12;
    static constexpr uint32_t kChunkSlots = 1u << kChunkBits;
    static inline std::vector<std::unique_ptr<Slot[]>> chunks_;
    static inline uint32_t slotCount_ = 0;
    static inline std::vector<uint32_t> freeList_;
    static Slot& SlotAt(uint32_t index) { return chunks_[index >> kChunkBits][index & (kChunkSlots - 1)]; }
    ObjectId id_;
};

}  // namespace eng
