#pragma once
#include <functional>

#include "engine/tween/Tween.h"

namespace eng {

// A timeline of tweens and callbacks played as one tween. Tweens placed in a sequence are
// driven by it (their own delays count as part of their place on the timeline) and die with
// it. Endless loops of a child count as one loop. A part whose target is destroyed ends and the
// rest plays on; SetLink ties the whole sequence to an object. Set a part's delay, loops and
// ease before adding it; Complete() and Rewind() belong to the sequence, not to its parts.
class Sequence : public Tween {
public:
    Sequence() = default;

    // After everything appended so far.
    Sequence& Append(const Tween& tween);
    // At the same time as the last appended or inserted tween.
    Sequence& Join(const Tween& tween);
    // At `seconds` from the sequence's start.
    Sequence& Insert(float seconds, const Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float seconds, std::function<void()> callback);

private:
    friend struct Tweens;
    explicit Sequence(const Tween& t) : Tween(t) {}
};

}  // namespace eng
