/*
 * Turns each handle call into a lookup of the engine's slot followed by a field change, a field
 * read or an engine operation. The lookup matches index and generation, so a stale handle gets
 * null: setters and controls then do nothing, while queries return false or 0. No slot pointer is
 * kept between calls.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/tween/TweenEngine.h"

namespace eng {
namespace {
TweenEngine& E() { return TweenEngine::Instance(); }
}  // namespace

Tween Tween::SetEase(Ease ease) const {
    if (auto* s = E().Find(*this)) s->ease = ease;
    return *this;
}

Tween Tween::SetDelay(float seconds) const {
    if (auto* s = E().Find(*this)) s->delay = std::max(0.0f, seconds);
    return *this;
}

Tween Tween::SetLoops(int loops, LoopType type) const {
    if (auto* s = E().Find(*this)) {
        // Any negative count becomes -1 and 0 becomes 1. Inside a sequence endless is cut to one
        // loop, because the timeline needs a finite span.
        s->loops = loops < 0 ? -1 : std::max(1, loops);
        if (s->inSequence && s->loops < 0) s->loops = 1;
        s->loopType = type;
    }
    return *this;
}

Tween Tween::SetAutoKill(bool autoKill) const {
    if (auto* s = E().Find(*this)) s->autoKill = autoKill;
    return *this;
}

Tween Tween::SetUnscaled(bool unscaled) const {
    if (auto* s = E().Find(*this)) s->unscaled = unscaled;
    return *this;
}

Tween Tween::SetLink(const Object& object) const {
    if (auto* s = E().Find(*this)) s->link = object.Id();
    return *this;
}

Tween Tween::OnComplete(std::function<void()> callback) const {
    if (auto* s = E().Find(*this)) s->onComplete = std::move(callback);
    return *this;
}

void Tween::Complete() const {
    if (auto* s = E().Find(*this)) E().Complete(*s);
}

void Tween::Kill(bool complete) const {
    auto* s = E().Find(*this);
    if (!s) return;
    if (complete) E().Complete(*s);
    // Completing may already have killed the tween through auto-kill or its callback; the
    // generation test keeps a newer tween in the slot untouched.
    if (s->alive && s->generation == generation_) E().Kill(*s);
}

void Tween::Rewind() const {
    if (auto* s = E().Find(*this)) E().Rewind(*s);
}

void Tween::Restart() const {
    if (auto* s = E().Find(*this)) {
        E().Rewind(*s);
        if (s->alive && s->generation == generation_) s->paused = false;
    }
}

void Tween::Pause() const {
    if (auto* s = E().Find(*this)) s->paused = true;
}

void Tween::Play() const {
    if (auto* s = E().Find(*this)) s->paused = false;
}

bool Tween::IsActive() const { return E().Find(*this) != nullptr; }

bool Tween::IsComplete() const {
    const auto* s = E().Find(*this);
    return s && s->complete;
}

bool Tween::IsPlaying() const {
    const auto* s = E().Find(*this);
    return s && !s->complete && !s->paused;
}

float Tween::Duration() const {
    const auto* s = E().Find(*this);
    return s ? s->duration : 0.0f;
}

float Tween::Elapsed() const {
    const auto* s = E().Find(*this);
    return s ? static_cast<float>(s->elapsed) : 0.0f;
}

int Tween::CompletedLoops() const {
    const auto* s = E().Find(*this);
    // Without a duration there is nothing to divide by: the loop count (at least 1) is reported
    // once complete, and 0 before.
    if (!s || s->duration <= 0.0f) return s && s->complete ? std::max(1, s->loops) : 0;
    // The small addition absorbs rounding, so a quotient of 2.9999999 counts as 3 finished loops.
    const int done = static_cast<int>(std::floor(s->elapsed / s->duration + 1e-6));
    return s->loops < 0 ? done : std::min(done, s->loops);
}

}  // namespace eng
