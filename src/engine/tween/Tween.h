#pragma once
#include <cstdint>
#include <functional>

#include "engine/core/Object.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Ease.h"

namespace eng {

// How a looping tween starts each new loop: from its start again, or back the way it came.
enum class LoopType { Restart, Yoyo };

template <>
struct EnumNames<LoopType> {
    static constexpr bool defined = true;
    static constexpr std::pair<const char*, LoopType> values[] = {{"Restart", LoopType::Restart}, {"Yoyo", LoopType::Yoyo}};
};

// Weak handle to a running tween. It reads as inactive once the tween has been killed: by
// Kill(), by finishing with auto-kill on (the default), or because its target was destroyed.
// Setters return a copy of the handle so that calls chain:
//     Tween t = Tweens::Move(obj, to, 0.5f).SetEase(Ease::Linear).SetDelay(0.2f);
// Every call on an inactive handle does nothing.
class Tween {
public:
    Tween() = default;

    Tween SetEase(Ease ease) const;
    // Seconds before the tween starts; start values are read when it starts, not when it is made.
    Tween SetDelay(float seconds) const;
    // Number of loops (-1 endless); each loop lasts the tween's duration.
    Tween SetLoops(int loops, LoopType type = LoopType::Restart) const;
    // With auto-kill off the tween stays alive (and complete) after finishing, so it can be
    // rewound and restarted.
    Tween SetAutoKill(bool autoKill) const;
    // Runs on unscaled time instead of the scaled game time.
    Tween SetUnscaled(bool unscaled) const;
    // Ties the tween to an object besides its target: when that object is destroyed the tween
    // is killed before it runs again. Generic value tweens use this to guard their setters.
    Tween SetLink(const Object& object) const;
    // Called each time the tween completes: at its end, or by Complete().
    Tween OnComplete(std::function<void()> callback) const;

    // Jumps to the end value, runs OnComplete and, with auto-kill, kills the tween.
    void Complete() const;
    // Ends the tween where it stands (or at its end, with `complete`). A killed tween never
    // calls OnComplete unless `complete` is set.
    void Kill(bool complete = false) const;
    // Back to the start values and to the start of the delay; the tween is paused there.
    void Rewind() const;
    // Rewind and play again.
    void Restart() const;
    void Pause() const;
    void Play() const;

    bool IsActive() const;
    bool IsComplete() const;
    bool IsPlaying() const;
    // Seconds of one loop, and seconds played since the delay ended (all loops).
    float Duration() const;
    float Elapsed() const;
    int CompletedLoops() const;

    bool operator==(const Tween&) const = default;

    uint32_t index() const { return index_; }
    uint32_t generation() const { return generation_; }

protected:
    friend class TweenEngine;
    Tween(uint32_t index, uint32_t generation) : index_(index), generation_(generation) {}

    uint32_t index_ = 0;
    uint32_t generation_ = 0;  // 0 names no tween
};

// Waits until the tween has completed or is no longer active (killed, or its target destroyed).
// Tweens advance after routines, so a routine waiting on a tween resumes in the routine pass of
// the frame after the one in which the tween completed.
inline detail::WaitAwaiter WaitTween(Tween tween) {
    return WaitUntil([tween] { return !tween.IsActive() || tween.IsComplete(); });
}

}  // namespace eng
