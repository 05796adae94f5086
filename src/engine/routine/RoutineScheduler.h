#pragma once
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/ObjectBlocks.h"
#include "engine/routine/Routine.h"

namespace eng {

// Runs every routine of a world. Each frame it resumes, in the order the routines were started,
// those whose wait is over: timers that fell due, routines waiting for the next frame or on a
// condition (checked once a frame), and routines whose signal was raised. What a frame costs
// follows the routines that are due or woken, not all that exist: timers sit in a wheel of
// short time slots, sleepers on signals are not looked at until a raise.
class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();

    RoutineHandle Start(Component& host, Routine routine);
    void Stop(RoutineHandle handle);
    // Stops every routine the component hosts, newest first. A routine stopping its own host
    // is marked and ends when its segment suspends.
    void StopAll(Component& host);
    bool IsRunning(RoutineHandle handle) const;
    // Resumes every routine whose wait is over; called once per frame.
    void Tick();
    size_t ActiveCount() const { return active_; }
    // Routines started since the scheduler was made (for measuring the cost of starts).
    uint64_t StartCount() const { return nextSeq_ - 1; }

    // Addresses a routine reads first whenever it resumes (up to two, nullptr for none), such as
    // its host's fields: the scheduler asks for them a few turns ahead, as it does for the
    // routine's own frame, so that a routine that looks at scattered objects does not wait for
    // them. They are only read ahead, never through: a stale one costs nothing but the fetch.
    void SetResumeHints(RoutineHandle handle, const void* first, const void* second);

    // The routine whose segment is running right now (for nested starts).
    RoutineHandle Current() const { return current_; }
    ObjectId HostOf(RoutineHandle handle) const;

private:
    struct Entry {
        // Read for every routine looked at in a frame: kept together at the front.
        Routine::Handle coroutine;
        uint64_t seq = 0;
        int64_t lastResumeFrame = -1;
        uint32_t generation = 1;
        bool live = false;
        bool running = false;
        bool stopRequested = false;
        bool waitingPoll = false;
        bool woken = false;  // sleeping on a signal that was raised: queued to be resumed
        ObjectId host;
        RoutineSignal* signal = nullptr;  // the signal it sleeps on, while linked to it
        RoutineHandle nextSleeper;        // the next older sleeper on that signal
        RoutineHandle parent;  // routine waiting for this one, if any
        RoutineHandle child;   // routine this one waits for, if any
        RoutineHandle hostPrev, hostNext;  // the host's other routines, older and newer
        const void* hints[2] = {nullptr, nullptr};  // read ahead before it resumes
    };
    struct Timer {
        double due;
        RoutineHandle handle;
    };
    // Timers by due time in slots of 1/128 s (a power of two: a time's slot is exact) over
    // the next 8 s; later ones wait in a list that is sorted into the slots every 4 s. Finding
    // the due timers visits only the slots time has passed (and the current slot's timers).
    // A slot is a list of chunks from one shared pool, so that once the pool has grown to the
    // most timers ever waiting, no push allocates, however the timers spread over the slots.
    class TimerWheel {
    public:
        void Push(double due, RoutineHandle handle, double now);
        // Calls f(handle) for every timer with due <= now and removes it.
        template <class F>
        void PopDue(double now, F&& f);
        size_t size() const { return size_; }

    private:
        static constexpr int64_t kSlots = 1024;
        static constexpr double kSlotsPerSecond = 128.0;
        static constexpr uint32_t kNoChunk = ~0u;
        static constexpr uint32_t kChunkTimers = 15;
        struct Chunk {
            Timer timers[kChunkTimers];
            uint32_t count = 0;
            uint32_t next = kNoChunk;
        };
        struct Slot {
            uint32_t head = kNoChunk;
            uint32_t tail = kNoChunk;
        };
        static int64_t SlotOf(double t);
        void Place(const Timer& t);
        void Append(Slot& slot, const Timer& t);
        // Empties the slot and calls f(timer) for each of its timers, in the order they came.
        template <class F>
        void Drain(Slot& slot, F&& f);
        void PullLater();
        void Rebase(int64_t slot);

        std::vector<Slot> slots_;
        // The pool and the side lists come from the pooled blocks, as the frame's lists below.
        PooledVector<Chunk> chunks_;
        PooledVector<uint32_t> freeChunks_;
        PooledVector<Timer> early_;  // before the first slot not yet passed: checked every pop
        PooledVector<Timer> later_;  // beyond the slots
        PooledVector<Timer> moving_;
        int64_t next_ = 0;  // the first slot time has not yet fully passed
        bool started_ = false;
        size_t size_ = 0;
    };
    using Ready = std::pair<uint64_t, RoutineHandle>;  // by start order

    Entry* Find(RoutineHandle h);
    const Entry* Find(RoutineHandle h) const;
    void Resume(RoutineHandle h);
    void AfterSegment(RoutineHandle h);
    void Schedule(RoutineHandle h);
    void Finish(RoutineHandle h);
    void Free(RoutineHandle h);
    void Unlink(RoutineHandle h, Entry& e);
    void Wake(RoutineSignal& signal);
    void CollectReady();
    void SortReady();

    std::vector<Entry> entries_;
    std::vector<uint32_t> free_;
    // The frame's lists come from the pooled blocks: their lengths swing from frame to frame,
    // and a list reaching a new length takes a block another list gave back, not the heap.
    PooledVector<RoutineHandle> polled_;
    PooledVector<RoutineHandle> pollCurrent_;
    PooledVector<RoutineHandle> woken_;  // raised sleepers for the next frame's turn
    PooledVector<RoutineHandle> wokenCurrent_;
    PooledVector<Ready> ready_;
    PooledVector<Ready> sortBuffer_;
    PooledVector<Ready> lateWoken_;  // raised during a frame before their turn (a heap)
    std::vector<RoutineHandle> stopping_;  // StopAll's lists, nested calls stacked on top
    TimerWheel scaledTimers_;
    TimerWheel realTimers_;
    uint64_t nextSeq_ = 1;
    size_t active_ = 0;
    RoutineHandle current_;
    bool ticking_ = false;    // Tick is resuming routines
    uint64_t turnSeq_ = 0;    // the start order of the routine whose turn it is
    int64_t tickFrame_ = -1;

    friend struct Routine::NestedAwaiter;
    friend struct detail::SignalAwaiter;
    friend class RoutineSignal;
};

}  // namespace eng
