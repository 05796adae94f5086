/*
 * Turns each presentational step into a coroutine: GetActionEnumerator does the setup, often
 * starting a tween at once, and returns a routine that only says how long to wait, or none. Play
 * hands that routine to the shared controller, while a sequencer or a panel's show awaits it
 * inside its own. ResetAction stops the last Play and, in actions that keep a tween, kills it, so
 * a replay does not fight the earlier run. Components touched after a wait are held by Ref, since
 * they can be destroyed meanwhile.
 */
#include "game/ui/FlowActions.h"

#include "engine/anim/LegacyAnimation.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Tweens.h"
#include "game/ui/CanvasController.h"

namespace slopeside {

// --------------------------------------------------------------------------- base

eng::Routine BaseFlowAction::GetActionEnumerator() {
    // The lambda takes a parameter and captures nothing: captures would die with the temporary
    // lambda while the routine is still suspended, but parameters are copied into the coroutine's
    // own frame.
    return [](eng::Ref<BaseFlowAction>) -> eng::Routine { co_await eng::NextFrame(); }(this);
}

void BaseFlowAction::Play() {
    FlowActionsController* host = FlowActionsController::Instance();
    if (!host) return;
    // For an immediate action this call already does all the work and returns no routine, so the
    // stored handle becomes empty and IsPlaying stays false.
    eng::Routine r = GetActionEnumerator();
    // The routine is stored only after its first step ran: a sequencer's reset in that step
    // stops the previous play, never this one.
    routine_ = r ? host->StartRoutine(std::move(r)) : eng::RoutineHandle{};
}

void BaseFlowAction::ResetAction() {
    if (!routine_) return;
    if (FlowActionsController* host = FlowActionsController::Instance()) host->StopRoutine(routine_);
    routine_ = {};
}

bool BaseFlowAction::IsPlaying() const {
    const FlowActionsController* host = FlowActionsController::Instance();
    return host && routine_ && host->IsRoutineRunning(routine_);
}

eng::Routine BaseWaitFlowAction::WaitForCompletion() {
    eng::Ref<BaseWaitFlowAction> self(this);
    if (waitForComplete) {
        auto done = [self] { return !self || self->CompleteCondition(); };
        co_await eng::WaitUntil(done);
    }
    co_await eng::NextFrame();
}

eng::Routine BaseWaitFlowAction::GetActionEnumerator() { return WaitForCompletion(); }

// --------------------------------------------------------------------------- sequencer

eng::Routine FlowActionsSequencer::GetActionEnumerator() { return Run(); }

void FlowActionsSequencer::ResetAction() {
    BaseFlowAction::ResetAction();
    for (const auto& a : actions)
        if (BaseFlowAction* action = a.Get()) action->ResetAction();
}

eng::Routine FlowActionsSequencer::Run() {
    eng::Ref<FlowActionsSequencer> self(this);
    ResetAction();
    for (;;) {
        ++runs_;
        for (size_t i = 0; self && i < self->actions.size(); ++i) {
            BaseFlowAction* action = self->actions[i].Get();
            if (!action) continue;
            // The setup runs only now, at this action's turn, so it sees what the earlier actions
            // left behind. Three immediate actions in a row take three frames.
            eng::Routine step = action->GetActionEnumerator();
            if (step) co_await std::move(step);
            else co_await eng::NextFrame();
        }
        // The actions are reset one by one because the sequencer's own ResetAction would also stop
        // routine_, which by now can be the very play that is looping.
        if (!self || !self->loop) break;
        // A fresh run: every action back to its start, at once.
        for (const auto& a : self->actions)
            if (BaseFlowAction* action = a.Get()) action->ResetAction();
    }
    co_await eng::NextFrame();
}

void CanvasGroupInitializer::Start() {
    eng::CanvasGroup* g = target.Get();
    if (!g) return;
    g->alpha = hideOnStart ? 0.0f : 1.0f;
    g->interactable = g->blocksRaycasts = !hideOnStart;
}

// --------------------------------------------------------------------------- simple actions

eng::Routine DoWaitForSeconds::GetActionEnumerator() {
    return [](double s) -> eng::Routine { co_await eng::WaitForSeconds(s); }(seconds);
}

eng::Routine DoObjectActive::GetActionEnumerator() {
    if (eng::SceneObject* o = target.Get()) o->SetActive(state);
    return {};
}

eng::Routine DoCanvasGroupInteractable::GetActionEnumerator() {
    if (eng::CanvasGroup* g = target.Get()) g->interactable = g->blocksRaycasts = interactable;
    return {};
}

eng::Routine DoShowView::GetActionEnumerator() {
    if (CanvasController* cc = CanvasController::Instance())
        if (BaseView* v = cc->GetView(view)) {
            if (show) v->Show();
            else v->Hide(true);
        }
    return {};
}

// --------------------------------------------------------------------------- fades

void DoFadeCanvasGroup::ResetAction() {
    BaseFlowAction::ResetAction();
    // Completing before killing takes an interrupted fade to its end value, which is what remains
    // when resetAlpha is off. When it is on, alpha moves to the opposite end: 1 - 1 = 0 before a
    // fade in, 1 - 0 = 1 before a fade out.
    tween_.Complete();
    tween_.Kill();
    tween_ = {};
    if (resetAlpha)
        if (eng::CanvasGroup* g = target.Get()) g->alpha = 1.0f - to_;
}

eng::Routine DoFadeCanvasGroup::GetActionEnumerator() {
    ResetAction();
    // Without auto-kill the finished tween stays readable as complete for CompleteCondition, until
    // the next reset kills it. With no target the tween stays empty and inactive, which also
    // counts as complete.
    if (eng::CanvasGroup* g = target.Get())
        tween_ = UiTweens::Fade(*g, to_, duration).SetDelay(delay).SetEase(ease).SetAutoKill(false);
    return WaitForCompletion();
}

bool DoFadeCanvasGroup::CompleteCondition() { return !tween_.IsActive() || tween_.IsComplete(); }

// --------------------------------------------------------------------------- animation, particles

eng::Routine DoPlayLegacyAnimation::GetActionEnumerator() {
    eng::LegacyAnimation* anim = animationComponent.Get();
    if (!anim || clip.empty() || !anim->HasClip(clip)) return {};
    anim->Play(clip);
    if (!waitForComplete) return {};
    return [](eng::Ref<eng::LegacyAnimation> a, std::string name) -> eng::Routine {
        // The clip must first be seen playing: waiting only for it to stop could end before
        // playback had begun. Both conditions may hold name by reference because it lives in the
        // coroutine's frame through both waits.
        auto started = [a, &name] { return !a || a->IsPlaying(name); };
        co_await eng::WaitUntil(started);
        auto stopped = [a, &name] { return !a || !a->IsPlaying(name); };
        co_await eng::WaitUntil(stopped);
    }(anim, clip);
}

eng::Routine DoPlayParticles::GetActionEnumerator() {
    return [](eng::Ref<eng::ParticleSystem> p, bool children, float delay) -> eng::Routine {
        if (delay > 0.0f) co_await eng::WaitForSeconds(delay);
        if (eng::ParticleSystem* ps = p.Get()) ps->Play(children);
        co_return;
    }(particles, withChildren, timeDelay);
}

// --------------------------------------------------------------------------- panel slides

void DoShowPartialUI::Awake() {
    if (eng::UiRect* r = targetRect.Get()) {
        // The authored place is recorded once as the end of the slide, so Awake has to come before
        // any reset, which would otherwise move the rect to (0, 0). Authored at x 40 on a screen
        // 1080 wide, the part starts at 40 - 1080 = -1040.
        toValue = r->anchoredPosition;
        fromValue = toValue - eng::Vec2(eng::Screen::Width(), 0.0f);
    }
}

void DoShowPartialUI::ResetAction() {
    BaseFlowAction::ResetAction();
    tween_.Kill();
    tween_ = {};
    if (eng::UiRect* r = targetRect.Get()) r->anchoredPosition = fromValue;
}

eng::Routine DoShowPartialUI::GetActionEnumerator() {
    if (!gameObject().activeInHierarchy()) return {};
    ResetAction();
    if (eng::UiRect* r = targetRect.Get()) tween_ = UiTweens::AnchorPos(*r, toValue, duration).SetEase(ease);
    // This wait is the gap before the next part, not the length of the slide. With the defaults,
    // three parts start at about 0, 0.05 and 0.10 seconds and the last arrives at 0.40, while
    // DoShowUI invokes onCompleted at about 0.15.
    return [](double wait) -> eng::Routine { co_await eng::WaitForSeconds(wait); }(waitForNextTime);
}

void DoShowUI::Awake() {
    if (eng::UiRect* r = targetRect.Get()) baseAnchoredPosition = r->anchoredPosition;
}

void DoShowUI::ResetAction() {
    BaseFlowAction::ResetAction();
    for (const auto& a : actions)
        if (DoShowPartialUI* part = a.Get()) part->ResetAction();
    if (eng::UiRect* r = targetRect.Get()) r->anchoredPosition = baseAnchoredPosition;
}

eng::Routine DoShowUI::GetActionEnumerator() { return Run(); }

eng::Routine DoShowUI::Run() {
    eng::Ref<DoShowUI> self(this);
    ResetAction();
    for (size_t i = 0; self && i < self->actions.size(); ++i) {
        DoShowPartialUI* part = self->actions[i].Get();
        if (!part) continue;
        eng::Routine step = part->GetActionEnumerator();
        if (step) co_await std::move(step);
    }
    if (!self) co_return;
    eng::Invoke(self->onCompleted);
    co_await self->WaitForCompletion();
}

void DoHideUI::Awake() {
    if (eng::UiRect* r = targetRect.Get()) {
        // Here toValue is the place on show and fromValue the far end: a reset returns the rect to
        // toValue and the slide runs to fromValue, so a panel at x 0 goes to -1200.
        toValue = r->anchoredPosition;
        fromValue = toValue - eng::Vec2(1200.0f, 0.0f);
    }
}

void DoHideUI::ResetAction() {
    BaseFlowAction::ResetAction();
    tween_.Kill();
    tween_ = {};
    if (eng::UiRect* r = targetRect.Get()) r->anchoredPosition = toValue;
}

eng::Routine DoHideUI::GetActionEnumerator() {
    // The reset leaves onCompletedCallback alone, so a callback set before the play survives until
    // the slide ends.
    ResetAction();
    eng::Ref<DoHideUI> self(this);
    const auto completed = [self] {
        DoHideUI* h = self.Get();
        if (!h) return;
        eng::Invoke(h->onCompleted);
        if (h->onCompletedCallback) {
            // Moved out and cleared before the call, so it runs once and can itself set a callback
            // for a later hide without that one being wiped.
            auto cb = std::move(h->onCompletedCallback);
            h->onCompletedCallback = nullptr;
            cb();
        }
    };
    // With no rect there is no slide to end, so completion runs at once and whoever set the
    // callback is still told.
    if (eng::UiRect* r = targetRect.Get()) tween_ = UiTweens::AnchorPos(*r, fromValue, duration).SetEase(ease).OnComplete(completed);
    else completed();
    // With the defaults the routine ends after 0.05 seconds and the slide after 0.15, so code that
    // needs the panel gone must rely on the completion callbacks.
    return [](double wait) -> eng::Routine { co_await eng::WaitForSeconds(wait); }(waitForNextTime);
}

// --------------------------------------------------------------------------- tweens

eng::Tween UiTweens::AnchorPos(eng::UiRect& rect, const eng::Vec2& to, float duration) {
    // Getter and setter go through a Ref, so a step taken after the rect is destroyed reads zero
    // and writes nothing. The other helpers follow the same pattern.
    eng::Ref<eng::UiRect> r(&rect);
    return eng::Tweens::To(std::function<eng::Vec2()>([r] { return r ? r->anchoredPosition : eng::Vec2(0.0f); }),
                           std::function<void(const eng::Vec2&)>([r](const eng::Vec2& v) {
                               if (eng::UiRect* p = r.Get()) p->anchoredPosition = v;
                           }),
                           to, duration)
        .SetLink(rect);
}

eng::Tween UiTweens::AnchorPosX(eng::UiRect& rect, float to, float duration) {
    eng::Ref<eng::UiRect> r(&rect);
    return eng::Tweens::To(std::function<float()>([r] { return r ? r->anchoredPosition.x : 0.0f; }),
                           std::function<void(float)>([r](float v) {
                               if (eng::UiRect* p = r.Get()) p->anchoredPosition.x = v;
                           }),
                           to, duration)
        .SetLink(rect);
}

eng::Tween UiTweens::Fade(eng::CanvasGroup& group, float to, float duration) {
    eng::Ref<eng::CanvasGroup> g(&group);
    return eng::Tweens::To(std::function<float()>([g] { return g ? g->alpha : 0.0f; }),
                           std::function<void(float)>([g](float v) {
                               if (eng::CanvasGroup* p = g.Get()) p->alpha = v;
                           }),
                           to, duration)
        .SetLink(group);
}

eng::Tween UiTweens::Fade(eng::Image& image, float to, float duration) {
    eng::Ref<eng::Image> i(&image);
    return eng::Tweens::To(std::function<float()>([i] { return i ? i->color.w : 0.0f; }),
                           std::function<void(float)>([i](float v) {
                               if (eng::Image* p = i.Get()) p->color.w = v;
                           }),
                           to, duration)
        .SetLink(image);
}

}  // namespace slopeside
