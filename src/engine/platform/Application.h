#pragma once

namespace eng {

// Application-wide settings the front ends read: frame rate, screen sleep, tween capacity.
struct Application {
    static inline int targetFrameRate = -1;
    static inline bool screenNeverSleeps = false;
    static inline int tweenCapacity = 200;
    static inline int sequenceCapacity = 50;
};

}  // namespace eng
