#include "engine/routine/RoutineScheduler.h"

#include <algorithm>
#include <new>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/time/Time.h"

namespace eng {

namespace detail {
namespace {
constexpr std::size_t kFrameClass = 64;
constexpr std::size_t kFrameClasses = 64;  // frames up to 4 KB are pooled
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSlabs = false;  // the address sanitizer sees every frame as its own heap block
#else
constexpr bool kSlabs = true;
#endif
// When a size has no free frame left, a slab of several is taken at once (4 at first, doubling
// up to this size): a crowd that keeps growing then allocates once per slab, not per routine.
constexpr std::size_t kLargestSlab = 16 * 1024;

struct FreeFrame {
    FreeFrame* next;
};

struct FramePool {
    FreeFrame* free[kFrameClasses] = {};
    std::size_t slabFrames[kFrameClasses] = {};  // frames in the last slab of each size
    bool alive = true;  // frames freed after the thread's pool ended are not kept
    ~FramePool() {
        alive = false;
        // Slabs are kept for the process: frames carved from them may still be freed later.
        if (kSlabs) return;
        for (FreeFrame*& head : free)
            while (head) ::operator delete(std::exchange(head, head->next));
    }
};

FramePool& Pool() {
    thread_local FramePool pool;
    return pool;
}

std::size_t ClassOf(std::size_t size) { return (size + kFrameClass - 1) / kFrameClass; }
}  // namespace

void* AllocateRoutineFrame(std::size_t size) {
    const std::size_t c = ClassOf(size);
    FramePool& pool = Pool();
    if (c == 0 || c > kFrameClasses || !pool.alive) return ::operator new(size);
    FreeFrame*& head = pool.free[c - 1];
    if (FreeFrame* f = head) {
        head = f->next;
        return f;
    }
    const std::size_t bytes = c * kFrameClass;
    if constexpr (!kSlabs) return ::operator new(bytes);
    std::size_t& n = pool.slabFrames[c - 1];
    n = n == 0 ? 4 : std::min(n * 2, std::max<std::size_t>(1, kLargestSlab / bytes));
    char* slab = static_cast<char*>(::operator new(n * bytes));
    for (std::size_t i = n - 1; i >= 1; --i) head = new (slab + i * bytes) FreeFrame{head};
    return slab;
}

void FreeRoutineFrame(void* frame, std::size_t size) noexcept {
    if (!frame) return;
    const std::size_t c = ClassOf(size);
    FramePool& pool = Pool();
    if (c == 0 || c > kFrameClasses) {
        ::operator delete(frame);
        return;
    }
    if (!pool.alive) {
        if constexpr (!kSlabs) ::operator delete(frame);
        return;
    }
    FreeFrame*& head = pool.free[c - 1];
    head = new (frame) FreeFrame{head};
}
}  // namespace detail

void Routine::promise_type::unhandled_exception() {
    // The routine ends here (its coroutine goes to its final suspension); its host and every other
    // routine go on.
    const ObjectId host = scheduler ? scheduler->HostOf(self) : ObjectId{};
    Component::ReportHookFailure(host, "a routine", std::current_exception());
}

bool Routine::NestedAwaiter::await_suspend(Routine::Handle parent) {
    RoutineScheduler* s = parent.promise().scheduler;
    auto* host = static_cast<Component*>(Object::Resolve(s->HostOf(parent.promise().self)));
    if (!host) return false;
    started = s->Start(*host, std::move(child));
    if (!s->IsRunning(started)) {
        // Finished within its first segment: carry on at once, unless that segment stopped
        // the caller (it then suspends here and is destroyed).
        const RoutineScheduler::Entry* self = s->Find(parent.promise().self);
        return self && self->stopRequested;
    }
    RoutineScheduler::Entry* c = s->Find(started);
    c->parent = parent.promise().self;
    parent.promise().wait = WaitRequest{WaitKind::Routine, 0.0, {}, started};
    return true;
}

RoutineScheduler::RoutineScheduler() = default;

RoutineScheduler::~RoutineScheduler() {
    for (Entry& e : entries_)
        if (e.live && e.coroutine) e.coroutine.destroy();
}

RoutineScheduler::Entry* RoutineScheduler::Find(RoutineHandle h) {
    if (!h || h.index >= entries_.size()) return nullptr;
    Entry& e = entries_[h.index];
    return (e.live && e.generation == h.generation) ? &e : nullptr;
}

const RoutineScheduler::Entry* RoutineScheduler::Find(RoutineHandle h) const {
    return const_cast<RoutineScheduler*>(this)->Find(h);
}

bool RoutineScheduler::IsRunning(RoutineHandle h) const { return Find(h) != nullptr; }

ObjectId RoutineScheduler::HostOf(RoutineHandle h) const {
    const Entry* e = Find(h);
    return e ? e->host : ObjectId{};
}

RoutineHandle RoutineScheduler::Start(Component& host, Routine routine) {
    Routine::Handle co = routine.Release();
    if (!co) return {};
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(entries_.size());
        entries_.emplace_back();
    }
    Entry& e = entries_[index];
    e.coroutine = co;
    e.host = host.Id();
    e.live = true;
    e.running = false;
    e.stopRequested = false;
    e.waitingPoll = false;
    e.seq = nextSeq_++;
    e.lastResumeFrame = -1;
    e.parent = {};
    e.child = {};
    const RoutineHandle h{index, e.generation};
    e.hostPrev = host.lastRoutine_;
    e.hostNext = {};
    if (Entry* newest = Find(host.lastRoutine_)) newest->hostNext = h;
    host.lastRoutine_ = h;
    co.promise().scheduler = this;
    co.promise().self = h;
    ++active_;
    Resume(h);
    return h;
}

void RoutineScheduler::Resume(RoutineHandle h) {
    Entry* e = Find(h);
    if (!e) return;
    e->running = true;
    e->waitingPoll = false;
    e->lastResumeFrame = Time::frameCount();
    const RoutineHandle previous = current_;
    current_ = h;
    Routine::Handle co = e->coroutine;
    co.resume();
    current_ = previous;
    AfterSegment(h);
}

void RoutineScheduler::AfterSegment(RoutineHandle h) {
    Entry* e = Find(h);
    if (!e) return;
    e->running = false;
    if (e->coroutine.done()) {
        Finish(h);
        return;
    }
    if (e->stopRequested) {
        Stop(h);
        return;
    }
    Schedule(h);
}

void RoutineScheduler::Schedule(RoutineHandle h) {
    Entry* e = Find(h);
    WaitRequest& w = e->coroutine.promise().wait;
    switch (w.kind) {
        case WaitKind::NextFrame:
        case WaitKind::Until:
        case WaitKind::While:
            e->waitingPoll = true;
            polled_.push_back(h);
            break;
        case WaitKind::ScaledSeconds:
            scaledTimers_.push(Timer{Time::time() + w.seconds, e->seq, h});
            break;
        case WaitKind::RealSeconds:
            realTimers_.push(Timer{Time::realtimeSinceStartup() + w.seconds, e->seq, h});
            break;
        case WaitKind::Routine:
            if (Find(w.routine)) {
                e->child = w.routine;
                Find(w.routine)->parent = h;
            } else {
                w.kind = WaitKind::NextFrame;  // the awaited routine already ended
                e->waitingPoll = true;
                polled_.push_back(h);
            }
            break;
    }
}

void RoutineScheduler::Finish(RoutineHandle h) {
    Entry* e = Find(h);
    const RoutineHandle parent = e->parent;
    Free(h);
    Entry* p = Find(parent);
    if (!p || p->coroutine.promise().wait.kind != WaitKind::Routine || !(p->child == h)) return;
    p->child = {};
    if (!p->running && p->lastResumeFrame != Time::frameCount()) {
        Resume(parent);
    } else {
        p->coroutine.promise().wait = WaitRequest{WaitKind::NextFrame, 0.0, {}, {}};
        p->waitingPoll = true;
        polled_.push_back(parent);
    }
}

void RoutineScheduler::Stop(RoutineHandle h) {
    Entry* e = Find(h);
    if (!e) return;
    if (e->running) {
        e->stopRequested = true;
        return;
    }
    const RoutineHandle child = e->child;
    const RoutineHandle parent = e->parent;
    e->child = {};
    if (Entry* c = Find(child)) c->parent = {};
    Free(h);
    Stop(child);
    // A routine waiting for the stopped one carries on next frame.
    if (Entry* p = Find(parent); p && p->child == h) {
        p->child = {};
        p->coroutine.promise().wait = WaitRequest{WaitKind::NextFrame, 0.0, {}, {}};
        p->waitingPoll = true;
        polled_.push_back(parent);
    }
}

void RoutineScheduler::StopAll(Component& host) {
    // The list is taken first: stopping one routine may stop or start others of the host.
    const size_t begin = stopping_.size();
    for (RoutineHandle h = host.lastRoutine_; const Entry* e = Find(h); h = e->hostPrev) stopping_.push_back(h);
    const size_t end = stopping_.size();
    for (size_t i = begin; i < end; ++i) Stop(stopping_[i]);
    stopping_.resize(begin);
}

void RoutineScheduler::Free(RoutineHandle h) {
    Entry& e = entries_[h.index];
    Routine::Handle co = e.coroutine;
    const ObjectId hostId = e.host;
    e.live = false;
    e.coroutine = {};
    if (++e.generation == 0) e.generation = 1;
    free_.push_back(h.index);
    --active_;
    if (Entry* older = Find(e.hostPrev)) older->hostNext = e.hostNext;
    if (Entry* newer = Find(e.hostNext)) newer->hostPrev = e.hostPrev;
    else if (auto* host = static_cast<Component*>(Object::Resolve(hostId)); host && host->lastRoutine_ == h)
        host->lastRoutine_ = e.hostPrev;
    e.hostPrev = e.hostNext = {};
    // Destroying the frame runs the destructors of the routine's locals, which may stop or
    // start other routines; the entry is already free by then.
    if (co) co.destroy();
}

void RoutineScheduler::Tick() {
    const int64_t frame = Time::frameCount();
    ready_.clear();
    auto popDue = [&](TimerQueue& q, double now) {
        while (!q.empty() && q.top().due <= now) {
            const Timer t = q.top();
            q.pop();
            if (Entry* e = Find(t.handle); e && !e->running) ready_.emplace_back(e->seq, t.handle);
        }
    };
    popDue(scaledTimers_, Time::time());
    popDue(realTimers_, Time::realtimeSinceStartup());

    pollCurrent_.swap(polled_);
    polled_.clear();
    for (const RoutineHandle h : pollCurrent_) {
        Entry* e = Find(h);
        if (e && e->waitingPoll) ready_.emplace_back(e->seq, h);
    }
    pollCurrent_.clear();
    std::sort(ready_.begin(), ready_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    for (const auto& [seq, h] : ready_) {
        Entry* e = Find(h);
        if (!e || e->running || e->lastResumeFrame == frame) {
            // Already resumed this frame: try again next frame.
            if (e && e->waitingPoll) {
                polled_.push_back(h);
            } else if (e) {
                const WaitKind k = e->coroutine.promise().wait.kind;
                if (k == WaitKind::ScaledSeconds) scaledTimers_.push(Timer{Time::time(), e->seq, h});
                else if (k == WaitKind::RealSeconds) realTimers_.push(Timer{Time::realtimeSinceStartup(), e->seq, h});
            }
            continue;
        }
        WaitRequest& w = e->coroutine.promise().wait;
        bool go = true;
        if (w.kind == WaitKind::Until) go = w.predicate && w.predicate();
        else if (w.kind == WaitKind::While) go = !(w.predicate && w.predicate());
        else if (w.kind == WaitKind::Routine) go = false;  // resumed by the child's end
        if (!go) {
            if (w.kind != WaitKind::Routine) polled_.push_back(h);
            continue;
        }
        Resume(h);
    }
}

}  // namespace eng
