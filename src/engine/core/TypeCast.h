#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace eng {

namespace detail {

// One remembered cast: the dynamic type of the object, where the pointer sits in it and the
// pair of static types cast between, with the distance from that pointer to the target (kNotA
// when the cast gives null). One table serves every pair of types, so that a walk over many
// kinds of components (a search of the whole world) keeps its casts instead of replacing them.
struct CastEntry {
    const std::type_info* type = nullptr;
    const void* pair = nullptr;
    int32_t top = 0;
    int32_t delta = 0;
};
inline constexpr int32_t kNotA = INT32_MIN;
inline constexpr int kCastTableBits = 12;
inline thread_local constinit CastEntry castTable[size_t{1} << kCastTableBits] = {};

// A distinct address for each pair of types cast between.
template <class To, class From>
struct CastPair {
    inline static char id = 0;  // writable, so that no linker folds two of them together
};

inline CastEntry& CastEntryFor(const std::type_info* type, const void* pair, int32_t top) {
    const uint64_t key =
        reinterpret_cast<uintptr_t>(type) ^ (reinterpret_cast<uintptr_t>(pair) << 9) ^ static_cast<uint32_t>(top);
    return castTable[(key * 0x9E3779B97F4A7C15ull) >> (64 - kCastTableBits)];
}

}  // namespace detail

// dynamic_cast<To*>(p), remembered per dynamic type of *p. The library's dynamic_cast walks
// the class hierarchy and compares type names as strings; component lookups (GetComponent,
// the world's searches) run it on every component they pass. The result of a cast depends
// only on the static types, the object's dynamic type and which of its subobjects `p` points
// at, so these key a table that holds the pointer adjustment, or that the cast fails. An
// object of exactly type To is recognised without the table.
template <class To, class From>
To* CachedCast(From* p) {
    static_assert(std::is_polymorphic_v<std::remove_cv_t<From>>);
    if (!p) return nullptr;
    const std::type_info& dynamic = typeid(*p);
    if constexpr (requires { static_cast<To*>(p); }) {
        if (&dynamic == &typeid(To)) return static_cast<To*>(p);
    }
    constexpr bool kConst = std::is_const_v<From>;
    using Byte = std::conditional_t<kConst, const char, char>;
    using Whole = std::conditional_t<kConst, const void, void>;
    Byte* const self = reinterpret_cast<Byte*>(p);
    // dynamic_cast to void* reads the offset to the whole object from the vtable: no search.
    const auto top = static_cast<int32_t>(self - static_cast<Byte*>(dynamic_cast<Whole*>(p)));
    const void* const pair = &detail::CastPair<std::remove_cv_t<To>, std::remove_cv_t<From>>::id;
    detail::CastEntry& e = detail::CastEntryFor(&dynamic, pair, top);
    if (e.type != &dynamic || e.pair != pair || e.top != top) {
        To* const t = dynamic_cast<To*>(p);
        e.type = &dynamic;
        e.pair = pair;
        e.top = top;
        e.delta = t ? static_cast<int32_t>(reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(p)) : detail::kNotA;
        return t;
    }
    return e.delta == detail::kNotA ? nullptr : reinterpret_cast<To*>(self + e.delta);
}

}  // namespace eng
