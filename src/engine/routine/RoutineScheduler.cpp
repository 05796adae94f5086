#include "engine/routine/RoutineScheduler.h"

#include <algorithm>
#include <cmath>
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
// Doubling keeps a small crowd's spare frames in proportion; the cap bounds them for a large one.
// Past the cap a slab holds a sixteenth of the frames of its size taken so far: tens of thousands
// of clients reach new peaks of some frame size every few seconds, and a slab then covers many of
// them while the spare frames stay a small share of what the crowd holds.
constexpr std::size_t kLargestSlab = 64 * 1024;
constexpr std::size_t kGrowthShare = 16;

struct FreeFrame {
    FreeFrame* next;
};

struct FramePool {
    FreeFrame* free[kFrameClasses] = {};
    std::size_t slabFrames[kFrameClasses] = {};  // frames in the last slab of each size
    std::size_t heldFrames[kFrameClasses] = {};  // frames in every slab of each size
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
    std::size_t& held = pool.heldFrames[c - 1];
    n = n == 0 ? 4 : std::min(n * 2, std::max<std::size_t>({1, kLargestSlab / bytes, held / kGrowthShare}));
    held += n;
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
    // Signals outliving the scheduler forget its sleepers first.
    for (Entry& e : entries_)
        if (e.live && e.signal) {
            e.signal->sleepers_ = {};
            e.signal->scheduler_ = nullptr;
            e.signal = nullptr;
        }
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

void RoutineScheduler::SetResumeHints(RoutineHandle h, const void* first, const void* second) {
    if (Entry* e = Find(h)) {
        e->hints[0] = first;
        e->hints[1] = second;
    }
}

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
    e.woken = false;
    e.signal = nullptr;
    e.nextSleeper = {};
    e.seq = nextSeq_++;
    e.lastResumeFrame = -1;
    e.parent = {};
    e.child = {};
    e.hints[0] = e.hints[1] = nullptr;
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
    e->woken = false;
    if (e->signal) Unlink(h, *e);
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
        case WaitKind::ScaledSeconds: {
            const double now = Time::time();
            scaledTimers_.Push(now + w.seconds, h, now);
            break;
        }
        case WaitKind::RealSeconds: {
            const double now = Time::realtimeSinceStartup();
            realTimers_.Push(now + w.seconds, h, now);
            break;
        }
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
        case WaitKind::Signal:
            break;  // linked to its signal when it suspended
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
    if (e.signal) Unlink(h, e);
    e.woken = false;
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

// ----------------------------------------------------------------------------- signals

void RoutineSignal::WakeSleepers() {
    if (scheduler_) scheduler_->Wake(*this);
    else sleepers_ = {};
}

void detail::SignalAwaiter::await_suspend(Routine::Handle h) noexcept {
    Routine::promise_type& p = h.promise();
    p.wait.kind = WaitKind::Signal;
    p.wait.predicate = nullptr;
    p.wait.routine = {};
    RoutineScheduler* s = p.scheduler;
    RoutineScheduler::Entry* e = s ? s->Find(p.self) : nullptr;
    if (!e) return;
    // Sleepers of one signal belong to one scheduler: those of another world are woken (they
    // look again and sleep on) before this one takes the signal over.
    if (signal->scheduler_ != s && signal->sleepers_) signal->WakeSleepers();
    signal->scheduler_ = s;
    e->signal = signal;
    e->nextSleeper = signal->sleepers_;
    signal->sleepers_ = p.self;
}

void RoutineScheduler::Unlink(RoutineHandle h, Entry& e) {
    RoutineSignal* s = e.signal;
    e.signal = nullptr;
    for (RoutineHandle* link = &s->sleepers_; *link;) {
        if (*link == h) {
            *link = e.nextSleeper;
            break;
        }
        Entry* other = Find(*link);
        if (!other) break;
        link = &other->nextSleeper;
    }
    e.nextSleeper = {};
}

void RoutineScheduler::Wake(RoutineSignal& signal) {
    RoutineHandle h = std::exchange(signal.sleepers_, {});
    while (Entry* e = Find(h)) {
        const RoutineHandle next = std::exchange(e->nextSleeper, {});
        e->signal = nullptr;
        if (!e->woken) {
            e->woken = true;
            // A sleeper whose turn in this frame is still to come (it slept when the frame's
            // turns began) resumes this frame, as a routine checking every frame would.
            if (ticking_ && e->lastResumeFrame != tickFrame_ && e->seq > turnSeq_) {
                lateWoken_.emplace_back(e->seq, h);
                std::push_heap(lateWoken_.begin(), lateWoken_.end(), [](const Ready& a, const Ready& b) { return a.first > b.first; });
            } else {
                woken_.push_back(h);
            }
        }
        h = next;
    }
}

// ------------------------------------------------------------------------------ timers

namespace {
constexpr int64_t kFarSlot = int64_t{1} << 60;
}

int64_t RoutineScheduler::TimerWheel::SlotOf(double t) {
    // t * 128 is exact, so is its floor: a timer is in a slot before `now`'s exactly when it
    // is due before `now`'s slot starts. Far times (and NaN) share the far ends.
    const double slot = std::floor(t * kSlotsPerSecond);
    if (slot >= 1.0e15 || slot != slot) return kFarSlot;
    if (slot <= -1.0e15) return -kFarSlot;
    return static_cast<int64_t>(slot);
}

void RoutineScheduler::TimerWheel::Place(const Timer& t) {
    const int64_t slot = SlotOf(t.due);
    if (slot < next_) early_.push_back(t);
    else if (slot < next_ + kSlots) Append(slots_[static_cast<size_t>(slot & (kSlots - 1))], t);
    else later_.push_back(t);
}

void RoutineScheduler::TimerWheel::Append(Slot& slot, const Timer& t) {
    if (slot.tail == kNoChunk || chunks_[slot.tail].count == kChunkTimers) {
        uint32_t c;
        if (!freeChunks_.empty()) {
            c = freeChunks_.back();
            freeChunks_.pop_back();
            chunks_[c].count = 0;
            chunks_[c].next = kNoChunk;
        } else {
            c = static_cast<uint32_t>(chunks_.size());
            chunks_.emplace_back();
        }
        if (slot.tail == kNoChunk) slot.head = c;
        else chunks_[slot.tail].next = c;
        slot.tail = c;
    }
    Chunk& chunk = chunks_[slot.tail];
    chunk.timers[chunk.count++] = t;
}

template <class F>
void RoutineScheduler::TimerWheel::Drain(Slot& slot, F&& f) {
    uint32_t c = std::exchange(slot.head, kNoChunk);
    slot.tail = kNoChunk;
    while (c != kNoChunk) {
        // By index: f may place timers, and the pool may grow meanwhile.
        for (uint32_t i = 0; i < chunks_[c].count; ++i) f(Timer(chunks_[c].timers[i]));
        const uint32_t next = chunks_[c].next;
        freeChunks_.push_back(c);
        c = next;
    }
}

void RoutineScheduler::TimerWheel::Push(double due, RoutineHandle handle, double now) {
    if (!started_) {
        started_ = true;
        slots_.resize(kSlots);
        next_ = SlotOf(now);
    }
    ++size_;
    Place(Timer{due, handle});
}

void RoutineScheduler::TimerWheel::PullLater() {
    if (later_.empty()) return;
    moving_.swap(later_);
    for (const Timer& t : moving_) Place(t);
    moving_.clear();
}

void RoutineScheduler::TimerWheel::Rebase(int64_t slot) {
    // Time went back, or jumped further than the slots reach: every timer is placed afresh.
    moving_.clear();
    for (Slot& s : slots_) Drain(s, [this](const Timer& t) { moving_.push_back(t); });
    moving_.insert(moving_.end(), early_.begin(), early_.end());
    moving_.insert(moving_.end(), later_.begin(), later_.end());
    early_.clear();
    later_.clear();
    next_ = slot;
    for (const Timer& t : moving_) Place(t);
    moving_.clear();
}

template <class F>
void RoutineScheduler::TimerWheel::PopDue(double now, F&& f) {
    if (!started_) return;
    const int64_t slot = SlotOf(now);
    if (size_ == 0) {
        next_ = slot;
        return;
    }
    if (slot < next_ || slot - next_ >= kSlots) Rebase(slot);
    if (!early_.empty()) {
        size_t kept = 0;
        for (const Timer& t : early_) {
            if (t.due <= now) f(t.handle);
            else early_[kept++] = t;
        }
        size_ -= early_.size() - kept;
        early_.resize(kept);
    }
    // Slots time has passed hold only due timers.
    while (next_ < slot) {
        Drain(slots_[static_cast<size_t>(next_ & (kSlots - 1))], [&](const Timer& t) {
            f(t.handle);
            --size_;
        });
        ++next_;
        if ((next_ & (kSlots / 2 - 1)) == 0) PullLater();
    }
    // The current slot: its timers not yet due go back into it, in their order.
    Drain(slots_[static_cast<size_t>(slot & (kSlots - 1))], [&](const Timer& t) {
        if (t.due <= now) {
            f(t.handle);
            --size_;
        } else {
            Place(t);
        }
    });
}

// ------------------------------------------------------------------------------- frame

void RoutineScheduler::SortReady() {
    // The ready list is a few runs already in start order: due timers come slot by slot, each
    // slot in the order the routines went to sleep (which was their order in that frame), and
    // polled and raised routines keep last frame's order, with routines started since then
    // after their starter. Merging the runs costs less than sorting.
    const size_t n = ready_.size();
    if (n < 2) return;
    auto bySeq = [](const Ready& a, const Ready& b) { return a.first < b.first; };
    size_t runs = 1;
    for (size_t i = 1; i < n; ++i) runs += ready_[i].first < ready_[i - 1].first;
    if (runs == 1) return;
    if (runs > n / 8) {
        std::sort(ready_.begin(), ready_.end(), bySeq);
        return;
    }
    sortBuffer_.resize(n);
    PooledVector<Ready>* from = &ready_;
    PooledVector<Ready>* to = &sortBuffer_;
    while (runs > 1) {
        // One pass: merges each pair of neighbouring runs.
        runs = 0;
        size_t i = 0;
        const Ready* src = from->data();
        Ready* dst = to->data();
        while (i < n) {
            size_t mid = i + 1;
            while (mid < n && !(src[mid].first < src[mid - 1].first)) ++mid;
            size_t end = mid;
            if (end < n) {
                ++end;
                while (end < n && !(src[end].first < src[end - 1].first)) ++end;
            }
            std::merge(src + i, src + mid, src + mid, src + end, dst + i, bySeq);
            ++runs;
            i = end;
        }
        std::swap(from, to);
    }
    if (from != &ready_) ready_.swap(sortBuffer_);
}

void RoutineScheduler::CollectReady() {
    ready_.clear();
    auto addTimer = [this](RoutineHandle h) {
        if (Entry* e = Find(h); e && !e->running) ready_.emplace_back(e->seq, h);
    };
    scaledTimers_.PopDue(Time::time(), addTimer);
    realTimers_.PopDue(Time::realtimeSinceStartup(), addTimer);

    constexpr size_t kAhead = 8;  // entries lie apart: ask for the next ones early
    pollCurrent_.swap(polled_);
    polled_.clear();
    for (size_t i = 0, n = pollCurrent_.size(); i < n; ++i) {
        if (i + kAhead < n && pollCurrent_[i + kAhead].index < entries_.size())
            __builtin_prefetch(&entries_[pollCurrent_[i + kAhead].index]);
        const RoutineHandle h = pollCurrent_[i];
        Entry* e = Find(h);
        if (e && e->waitingPoll) ready_.emplace_back(e->seq, h);
    }
    pollCurrent_.clear();
    wokenCurrent_.swap(woken_);
    woken_.clear();
    for (const RoutineHandle h : wokenCurrent_) {
        Entry* e = Find(h);
        if (e && e->woken) ready_.emplace_back(e->seq, h);
    }
    wokenCurrent_.clear();
    SortReady();
}

void RoutineScheduler::Tick() {
    const int64_t frame = Time::frameCount();
    tickFrame_ = frame;
    CollectReady();

    auto later = [](const Ready& a, const Ready& b) { return a.first > b.first; };
    ticking_ = true;
    size_t i = 0;
    for (;;) {
        RoutineHandle h;
        // The next turn: the ready list, or a sleeper raised during this frame whose turn
        // comes first.
        if (!lateWoken_.empty() && (i == ready_.size() || lateWoken_.front().first < ready_[i].first)) {
            std::pop_heap(lateWoken_.begin(), lateWoken_.end(), later);
            turnSeq_ = lateWoken_.back().first;
            h = lateWoken_.back().second;
            lateWoken_.pop_back();
        } else if (i < ready_.size()) {
            // Entries and coroutine frames lie apart in the heap: the entry a few turns ahead
            // is asked for first, and once it has arrived, the frame it points to.
            constexpr size_t kAhead = 4;
            if (i + 2 * kAhead < ready_.size()) __builtin_prefetch(&entries_[ready_[i + 2 * kAhead].second.index]);
            if (i + kAhead < ready_.size()) {
                const Entry& ahead = entries_[ready_[i + kAhead].second.index];
                if (ahead.live && ahead.coroutine) {
                    const char* frameStart = static_cast<const char*>(ahead.coroutine.address());
                    __builtin_prefetch(frameStart);
                    __builtin_prefetch(frameStart + 64);
                    if (ahead.hints[0]) __builtin_prefetch(ahead.hints[0]);
                    if (ahead.hints[1]) __builtin_prefetch(ahead.hints[1]);
                }
            }
            turnSeq_ = ready_[i].first;
            h = ready_[i].second;
            ++i;
        } else {
            break;
        }
        Entry* e = Find(h);
        if (!e || e->running || e->lastResumeFrame == frame) {
            // Already resumed this frame: try again next frame.
            if (e && e->waitingPoll) {
                polled_.push_back(h);
            } else if (e && e->woken) {
                woken_.push_back(h);
            } else if (e) {
                const WaitKind k = e->coroutine.promise().wait.kind;
                if (k == WaitKind::ScaledSeconds) {
                    const double now = Time::time();
                    scaledTimers_.Push(now, h, now);
                } else if (k == WaitKind::RealSeconds) {
                    const double now = Time::realtimeSinceStartup();
                    realTimers_.Push(now, h, now);
                }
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
    ticking_ = false;
}

}  // namespace eng
