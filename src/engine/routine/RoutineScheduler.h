#pragma once
#include <queue>
#include <vector>

#include "engine/core/Object.h"
#include "engine/routine/Routine.h"

namespace eng {

// Runs every routine of a world. Routines waiting on time sit in timer queues; routines waiting
// on the next frame or a predicate are checked once per frame, in the order they were started.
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

    // The routine whose segment is running right now (for nested starts).
    RoutineHandle Current() const { return current_; }
    ObjectId HostOf(RoutineHandle handle) const;

private:
    struct Entry {
        Routine::Handle coroutine;
        ObjectId host;
        uint32_t generation = 1;
        bool live = false;
        bool running = false;
        bool stopRequested = false;
        bool waitingPoll = false;
        uint64_t seq = 0;
        int64_t lastResumeFrame = -1;
        RoutineHandle parent;  // routine waiting for this one, if any
        RoutineHandle child;   // routine this one waits for, if any
        RoutineHandle hostPrev, hostNext;  // the host's other routines, older and newer
    };
    struct Timer {
        double due;
        uint64_t seq;
        RoutineHandle handle;
        bool operator>(const Timer& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };
    using TimerQueue = std::priority_queue<Timer, std::vector<Timer>, std::greater<Timer>>;

    Entry* Find(RoutineHandle h);
    const Entry* Find(RoutineHandle h) const;
    void Resume(RoutineHandle h);
    void AfterSegment(RoutineHandle h);
    void Schedule(RoutineHandle h);
    void Finish(RoutineHandle h);
    void Free(RoutineHandle h);

    std::vector<Entry> entries_;
    std::vector<uint32_t> free_;
    std::vector<RoutineHandle> polled_;
    std::vector<RoutineHandle> pollCurrent_;
    std::vector<std::pair<uint64_t, RoutineHandle>> ready_;
    std::vector<RoutineHandle> stopping_;  // StopAll's lists, nested calls stacked on top
    TimerQueue scaledTimers_;
    TimerQueue realTimers_;
    uint64_t nextSeq_ = 1;
    size_t active_ = 0;
    RoutineHandle current_;

    friend struct Routine::NestedAwaiter;
};

}  // namespace eng
