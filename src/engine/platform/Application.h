#pragma once

namespace eng {

// Application-wide settings the front ends read: frame rate, screen sleep, tween capacity.
struct Application {
    static inline int targetFrameRate = -1;
    static inline bool screenNeverSleeps = false;
    static inline int tweenCapacity = 200;
    static inline int sequenceCapacity = 50;
    // The player asked to quit (the exit dialog's yes): the front end saves and quits.
    static inline bool quitRequested = false;
};

}  // namespace eng
