#pragma once
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace eng {

class Component;
class RoutineScheduler;

// Names a started routine; stays valid (and reads as finished) after the routine ends.
struct RoutineHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

// What a suspended routine waits for.
enum class WaitKind : uint8_t { NextFrame, ScaledSeconds, RealSeconds, Until, While, Routine, Signal };

struct WaitRequest {
    WaitKind kind = WaitKind::NextFrame;
    double seconds = 0.0;
    std::function<bool()> predicate;
    RoutineHandle routine;
};

class Routine;
namespace detail {
struct SignalAwaiter;
}

// Something routines sleep on until its owner raises it (co_await WaitSignal(signal)). A raise
// wakes every sleeper: each resumes at its next turn in the frame (this frame's, when its turn
// has not come yet), looks at what it waits for and sleeps again if that has not happened.
// The owner raises it whenever what its sleepers look at may have changed; a sleeper then
// resumes exactly when a routine checking the same thing every frame would have, and costs
// nothing while nothing changes. Destroying the signal wakes its sleepers.
class RoutineSignal {
public:
    RoutineSignal() = default;
    RoutineSignal(const RoutineSignal&) = delete;
    RoutineSignal& operator=(const RoutineSignal&) = delete;
    ~RoutineSignal() { Raise(); }
    void Raise() {
        if (sleepers_) WakeSleepers();
    }
    bool HasSleepers() const { return static_cast<bool>(sleepers_); }

private:
    friend class RoutineScheduler;
    friend struct detail::SignalAwaiter;
    void WakeSleepers();
    RoutineScheduler* scheduler_ = nullptr;
    RoutineHandle sleepers_;  // the newest sleeper; the scheduler links the others
};

namespace detail {
// Coroutine frames come from free lists of 64-byte size classes (up to 4 KB; larger frames
// use the heap): once a game has warmed up, starting a routine allocates nothing. Blocks are
// kept per thread and reused, never handed back to the system.
void* AllocateRoutineFrame(std::size_t size);
void FreeRoutineFrame(void* frame, std::size_t size) noexcept;
}  // namespace detail

// Note for routine bodies: GCC 12 miscompiles a lambda with a non-trivial capture (a string, a
// vector) written inside a co_await expression, freeing the capture twice. Name the lambda first
// and then `co_await WaitUntil(pred);`. Captures of pointers and numbers are fine. A predicate
// larger than two pointers, or holding a shared_ptr, makes the wait allocate: pass
// `std::cref(pred)` instead, which the wait holds as a reference to the named lambda.
//
// A routine is a C++20 coroutine hosted by a component. Started with Component::StartRoutine,
// its first segment runs before StartRoutine returns; later segments are resumed by the
// scheduler at most once per frame. It stops when its host is disabled or destroyed.
class Routine {
public:
    struct promise_type {
        WaitRequest wait;
        RoutineScheduler* scheduler = nullptr;
        RoutineHandle self;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        static void* operator new(std::size_t size) { return detail::AllocateRoutineFrame(size); }
        static void operator delete(void* frame, std::size_t size) noexcept { detail::FreeRoutineFrame(frame, size); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle Release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

    // co_await of a routine object runs it as a nested routine on the same host and resumes
    // the caller when it has finished.
    struct NestedAwaiter;
    NestedAwaiter operator co_await() &&;

private:
    Handle handle_;
};

namespace detail {
// Awaiter that stores a wait request in the suspended routine's promise.
struct WaitAwaiter {
    WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().wait = std::move(request); }
    void await_resume() const noexcept {}
};
// The same for waits without a predicate. Every co_await keeps its awaiter in the routine's
// frame, so this one is kept small: a routine with many timed waits stays small.
struct PlainWaitAwaiter {
    WaitKind kind;
    double seconds;
    RoutineHandle routine;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
        WaitRequest& w = h.promise().wait;
        w.kind = kind;
        w.seconds = seconds;
        w.predicate = nullptr;
        w.routine = routine;
    }
    void await_resume() const noexcept {}
    operator WaitAwaiter() const { return {WaitRequest{kind, seconds, {}, routine}}; }
};
// Puts the suspended routine to sleep on a signal.
struct SignalAwaiter {
    RoutineSignal* signal;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};
}  // namespace detail

// Waits: the next frame, scaled seconds, real seconds, until / while a predicate holds,
// another routine (by handle) to end, a signal.
inline detail::PlainWaitAwaiter NextFrame() { return {WaitKind::NextFrame, 0.0, {}}; }
inline detail::PlainWaitAwaiter WaitForSeconds(double seconds) { return {WaitKind::ScaledSeconds, seconds, {}}; }
inline detail::PlainWaitAwaiter WaitForSecondsRealtime(double seconds) { return {WaitKind::RealSeconds, seconds, {}}; }
inline detail::WaitAwaiter WaitUntil(std::function<bool()> predicate) {
    return {WaitRequest{WaitKind::Until, 0.0, std::move(predicate), {}}};
}
inline detail::WaitAwaiter WaitWhile(std::function<bool()> predicate) {
    return {WaitRequest{WaitKind::While, 0.0, std::move(predicate), {}}};
}
inline detail::PlainWaitAwaiter WaitRoutine(RoutineHandle routine) { return {WaitKind::Routine, 0.0, routine}; }
// Sleeps until the signal is raised (or destroyed). Wrap it in a loop that checks what is
// waited for: `while (!arrived()) co_await WaitSignal(agent.changes());`
inline detail::SignalAwaiter WaitSignal(RoutineSignal& signal) { return {&signal}; }

struct Routine::NestedAwaiter {
    Routine child;
    RoutineHandle started;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle parent);
    void await_resume() const noexcept {}
};

inline Routine::NestedAwaiter Routine::operator co_await() && { return NestedAwaiter{std::move(*this), {}}; }

}  // namespace eng
