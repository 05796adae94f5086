/*
 * Builds a sequence's timeline by turning calls into entries on its engine slot. sequenceEnd marks
 * where the next append goes and lastAppendAt where a joined tween goes, so the order of calls
 * decides the layout. An inactive sequence, or a child that may not join, leaves the timeline as
 * it was.
 */
#include "engine/tween/Sequence.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/tween/TweenEngine.h"

namespace eng {
namespace {

// The sequence's slot and the child's, when both are alive and the child is free to join.
bool Pair(const Tween& seq, const Tween& child, TweenEngine::Slot*& s, TweenEngine::Slot*& c) {
    TweenEngine& e = TweenEngine::Instance();
    s = e.Find(seq);
    c = e.Find(child);
    if (!s || !c) return false;
    // A started child is refused, since its own clock has already run; a sequence cannot hold
    // itself.
    if (c == s || c->inSequence || c->started) {
        Log::Warn("a tween can join one sequence only, before it has started");
        return false;
    }
    return true;
}

}  // namespace

Sequence& Sequence::Append(const Tween& tween) {
    TweenEngine::Slot *s, *c;
    if (!Pair(*this, tween, s, c)) return *this;
    const float at = s->sequenceEnd;
    TweenEngine::Instance().AddToSequence(*s, *c, at);
    s->lastAppendAt = at;
    // The span includes delay and loops: at 1 s, a child with delay 0.2, duration 0.5 and 2 loops
    // moves the end to 2.2.
    s->sequenceEnd = at + TweenEngine::Instance().SpanOf(*c);
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    const auto* s = TweenEngine::Instance().Find(*this);
    return s ? Insert(s->lastAppendAt, tween) : *this;
}

Sequence& Sequence::Insert(float seconds, const Tween& tween) {
    TweenEngine::Slot *s, *c;
    if (!Pair(*this, tween, s, c)) return *this;
    const float at = std::max(0.0f, seconds);
    TweenEngine::Instance().AddToSequence(*s, *c, at);
    s->lastAppendAt = at;
    // The end only grows: a 1 s tween inserted at 0.5 leaves an end of 3 alone.
    s->sequenceEnd = std::max(s->sequenceEnd, at + TweenEngine::Instance().SpanOf(*c));
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (auto* s = TweenEngine::Instance().Find(*this)) {
        s->sequenceEnd += std::max(0.0f, seconds);
        s->duration = std::max(s->duration, s->sequenceEnd);
    }
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (auto* s = TweenEngine::Instance().Find(*this))
        TweenEngine::Instance().AddCallbackToSequence(*s, std::move(callback), s->sequenceEnd);
    return *this;
}

Sequence& Sequence::InsertCallback(float seconds, std::function<void()> callback) {
    if (auto* s = TweenEngine::Instance().Find(*this))
        TweenEngine::Instance().AddCallbackToSequence(*s, std::move(callback), std::max(0.0f, seconds));
    return *this;
}

}  // namespace eng
