#pragma once
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "game/foundation/Payload.h"

namespace slopeside {

namespace detail {
// The enumeration type's qualified name as the compiler prints it.
template <class E>
constexpr std::string_view EnumTypeName() {
    std::string_view f = __PRETTY_FUNCTION__;
    const auto start = f.find("E = ") + 4;
    auto end = f.find_first_of(";]", start);
    return f.substr(start, end - start);
}
template <class E>
struct EnumTag {
    static constexpr char tag = 0;
};
}  // namespace detail

// Key of one event: an enumeration type and a member's value.
struct EventKey {
    const void* type = nullptr;
    long long value = 0;
    std::string_view typeName;
    bool operator==(const EventKey& o) const { return type == o.type && value == o.value; }
};

template <class E>
EventKey KeyOf(E e) {
    static_assert(std::is_enum_v<E>, "events are keyed by enumeration values");
    return EventKey{&detail::EnumTag<E>::tag, static_cast<long long>(e), detail::EnumTypeName<E>()};
}

// A handler with its identity, the pair (owner, handler): a listener built afresh from the same
// owner and member function equals the one registered earlier. A member handler is called
// through a trampoline on the stored member pointer, so building one allocates nothing.
class Listener {
public:
    template <class T>
    Listener(T* owner, void (T::*handler)(const Payload&)) : owner_(owner), invoke_(&InvokeMember<T>) {
        static_assert(sizeof(handler) <= sizeof(handlerBytes_));
        std::memcpy(handlerBytes_.data(), &handler, sizeof(handler));
        handlerSize_ = sizeof(handler);
    }
    // A free handler; `identity` names it for unregistration (tests, routines waiting on events).
    Listener(const void* identity, std::function<void(const Payload&)> fn)
        : owner_(identity), fn_(std::make_shared<const std::function<void(const Payload&)>>(std::move(fn))) {}

    bool operator==(const Listener& o) const {
        return owner_ == o.owner_ && handlerSize_ == o.handlerSize_ &&
               std::memcmp(handlerBytes_.data(), o.handlerBytes_.data(), handlerSize_) == 0;
    }
    // Safe while the listener itself is moved or destroyed meanwhile (by the handler
    // registering or removing listeners): what the call needs is read first.
    void operator()(const Payload& p) const {
        if (invoke_) {
            const auto invoke = invoke_;
            std::array<unsigned char, 32> bytes;
            std::memcpy(bytes.data(), handlerBytes_.data(), bytes.size());
            invoke(owner_, bytes.data(), p);
        } else if (fn_) {
            const auto fn = fn_;
            (*fn)(p);
        }
    }
    const void* owner() const { return owner_; }

private:
    template <class T>
    static void InvokeMember(const void* owner, const unsigned char* bytes, const Payload& p) {
        void (T::*handler)(const Payload&);
        std::memcpy(&handler, bytes, sizeof(handler));
        (static_cast<T*>(const_cast<void*>(owner))->*handler)(p);
    }

    const void* owner_;
    std::array<unsigned char, 32> handlerBytes_{};
    size_t handlerSize_ = 0;
    void (*invoke_)(const void*, const unsigned char*, const Payload&) = nullptr;
    std::shared_ptr<const std::function<void(const Payload&)>> fn_;  // shared: copies allocate nothing
};

// The process-wide event bus. Listeners of one event are called synchronously, in order of
// registration, as the list stood when the event was raised: one registered during the
// dispatch is not called, one unregistered during it still is. A listener that throws ends
// that dispatch and the exception reaches the raiser. Registering, unregistering and raising
// cost the same however many listeners an event has (a raise calls each of them once).
class EventsController {
public:
    template <class E> static void RegisterListener(E type, Listener listener) { Register(KeyOf(type), std::move(listener)); }
    template <class E> static void UnregisterListener(E type, const Listener& listener) { Unregister(KeyOf(type), listener); }
    template <class E> static void TriggerEvent(E type, const Payload& data = {}) { Trigger(KeyOf(type), data); }

    template <class E, class T>
    static void RegisterListener(E type, T* owner, void (T::*handler)(const Payload&)) {
        Register(KeyOf(type), Listener(owner, handler));
    }
    template <class E, class T>
    static void UnregisterListener(E type, T* owner, void (T::*handler)(const Payload&)) {
        Unregister(KeyOf(type), Listener(owner, handler));
    }

    static void Register(const EventKey& key, Listener listener);
    // Removes the latest registration equal to `listener`, if any.
    static void Unregister(const EventKey& key, const Listener& listener);
    static void Trigger(const EventKey& key, const Payload& data);

    static size_t ListenerCount(const EventKey& key);
    template <class E> static size_t ListenerCount(E type) { return ListenerCount(KeyOf(type)); }
    // Empties the registry. Only for test isolation: the game never clears it.
    static void ClearForTesting();
};

// The event id text: the enumeration type's qualified name, "_", the member's value.
struct EventUtils {
    static std::string GetEnumStringId(const EventKey& key);
    template <class E> static std::string GetEnumStringId(E e) { return GetEnumStringId(KeyOf(e)); }
};

}  // namespace slopeside
