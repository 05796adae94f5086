/*
 * Turns queued pointer, key and wheel events into per-frame input state and into tap, pan and
 * pinch callbacks. The static Input functions forward to the InputSystem registered for the
 * current world; without one, queued input is dropped and queries answer false or an empty list.
 * Once a frame, in the world's Input phase, BeginFrame takes what was queued, applies each pointer
 * event and then updates the gestures from the resulting positions. Held fingers persist in
 * pointers_ from press to release, while touches_ is rebuilt every frame. Taps are raised as
 * events are applied, pinches only afterwards.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/anim/Camera.h"
#include "engine/core/World.h"
#include "engine/time/Time.h"

namespace eng {
namespace {

// Non-owning pairs: the InputSystem constructor adds its entry and the destructor takes it out, so
// a lookup by world address cannot reach a destroyed system.
std::vector<std::pair<const World*, InputSystem*>>& InstalledInputs() {
    static std::vector<std::pair<const World*, InputSystem*>> installed;
    return installed;
}

// Static because touches() returns a reference, which must stay valid when there is no system to
// own the list.
const std::vector<Touch>& NoTouches() {
    static const std::vector<Touch> none;
    return none;
}

}  // namespace

// Installing twice on one world returns the first system, so its events are not processed by two.
InputSystem& Input::Install(World& world) {
    if (InputSystem* s = InputSystem::Find(world)) return *s;
    auto system = std::make_shared<InputSystem>(world);
    // The callback's shared pointer keeps the system alive after this returns; the returned
    // reference is good for as long as the world holds the callback.
    world.AddSystem(FramePhase::Input, [system] { system->BeginFrame(); });
    return *system;
}

InputSystem* Input::Current() {
    World* w = World::CurrentOrNull();
    return w ? InputSystem::Find(*w) : nullptr;
}

void Input::QueuePointer(const PointerEvent& e) {
    if (InputSystem* s = Current()) s->QueuePointer(e);
}
void Input::QueueKeyDown(Key key) {
    if (InputSystem* s = Current()) s->QueueKeyDown(key);
}
void Input::QueueZoom(const Vec2& focus, float scaleFactor, float movement) {
    if (InputSystem* s = Current()) s->QueueZoom(focus, scaleFactor, movement);
}
bool Input::GetKeyDown(Key key) {
    const InputSystem* s = Current();
    return s && s->GetKeyDown(key);
}
void Input::SetKeyHeld(Key key, bool held) {
    if (InputSystem* s = Current()) s->SetKeyHeld(key, held);
}
bool Input::GetKey(Key key) {
    const InputSystem* s = Current();
    return s && s->GetKey(key);
}
bool Input::GetMouseButtonDown(int button) {
    const InputSystem* s = Current();
    return button == 0 && s && s->mouseDown();
}
bool Input::GetMouseButtonUp(int button) {
    const InputSystem* s = Current();
    return button == 0 && s && s->mouseUp();
}
const std::vector<Touch>& Input::touches() {
    const InputSystem* s = Current();
    return s ? s->touches() : NoTouches();
}

InputSystem::InputSystem(World& world) : world_(world) { InstalledInputs().emplace_back(&world, this); }

InputSystem::~InputSystem() {
    auto& v = InstalledInputs();
    v.erase(std::remove_if(v.begin(), v.end(), [&](const auto& p) { return p.second == this; }), v.end());
}

InputSystem* InputSystem::Find(const World& world) {
    for (const auto& [w, s] : InstalledInputs())
        if (w == &world) return s;
    return nullptr;
}

void InputSystem::QueueZoom(const Vec2& focus, float scaleFactor, float movement) {
    queuedZooms_.push_back({focus, scaleFactor, movement});
}

// The three listener lists draw ids from one counter, so an id is unique across them and
// RemoveListener needs no gesture kind.
int InputSystem::AddTapListener(std::function<void(const TapGesture&)> fn) {
    taps_.push_back({nextId_, std::move(fn)});
    return nextId_++;
}
int InputSystem::AddPanListener(std::function<void(const PanGesture&)> fn) {
    pans_.push_back({nextId_, std::move(fn)});
    return nextId_++;
}
int InputSystem::AddPinchListener(std::function<void(const PinchGesture&)> fn) {
    pinches_.push_back({nextId_, std::move(fn)});
    return nextId_++;
}
void InputSystem::RemoveListener(int id) {
    auto drop = [id](auto& list) {
        list.erase(std::remove_if(list.begin(), list.end(), [id](const auto& l) { return l.id == id; }), list.end());
    };
    drop(taps_);
    drop(pans_);
    drop(pinches_);
}

// The size is read again on each pass, so a listener added by a callback receives this same
// gesture too.
template <class G> void InputSystem::Raise(std::vector<Listener<G>>& list, const G& g) {
    // By index and on a copy of each callback: a listener may add or remove listeners.
    for (size_t i = 0; i < list.size(); ++i) {
        const auto fn = list[i].fn;
        fn(g);
    }
}

// Mean position of the held fingers: (100, 200) and (300, 400) give (200, 300). With none held it
// returns zero instead of dividing by zero.
Vec2 InputSystem::Focus() const {
    Vec2 sum(0.0f);
    for (const Pointer& p : pointers_) sum += p.position;
    return pointers_.empty() ? sum : sum / static_cast<float>(pointers_.size());
}

void InputSystem::BeginFrame() {
    // Swapping lets events queued by a listener during this frame wait for the next one, without
    // disturbing the loop over frameEvents_.
    frameEvents_.swap(queuedPointers_);
    queuedPointers_.clear();
    // Replaced, not merged, so a key press reads as down for one frame.
    keysDown_ = queuedKeys_;
    queuedKeys_ = 0;
    mouseDown_ = mouseUp_ = false;
    touches_.clear();

    // Unscaled, so tap and wheel timing ignore the game's time scale. The whole frame shares one
    // time: a press and release within it count as held for zero seconds.
    const double now = Time::unscaledTime();
    for (const PointerEvent& e : frameEvents_) ApplyPointer(e, now);
    // Fingers that sent nothing this frame are stationary.
    for (const Pointer& p : pointers_) {
        const bool seen = std::any_of(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id == p.id; });
        if (!seen) touches_.push_back({p.id, TouchPhase::Stationary, p.position});
    }
    UpdateGestures(now);
}

void InputSystem::ApplyPointer(const PointerEvent& e, double now) {
    if (e.id == 0 && !Input::isMobile) {
        if (e.phase == PointerPhase::Down) mouseDown_ = true;
        if (e.phase == PointerPhase::Up) mouseUp_ = true;
    }
    TouchPhase phase = TouchPhase::Moved;
    switch (e.phase) {
        case PointerPhase::Down: phase = TouchPhase::Began; break;
        case PointerPhase::Move: phase = TouchPhase::Moved; break;
        case PointerPhase::Up: phase = TouchPhase::Ended; break;
        case PointerPhase::Cancel: phase = TouchPhase::Canceled; break;
    }
    auto t = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& x) { return x.id == e.id; });
    if (t == touches_.end()) {
        touches_.push_back({e.id, phase, e.position});
    } else {
        // One entry per finger and frame: an end outranks a start, a start outranks a move.
        t->position = e.position;
        // A press and move in one frame stays Began, and a press and release reads Ended. A
        // release followed by a new press of the same id also stays Ended.
        if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled || t->phase == TouchPhase::Moved)
            t->phase = phase;
    }

    auto p = std::find_if(pointers_.begin(), pointers_.end(), [&](const Pointer& x) { return x.id == e.id; });
    const float threshold = moveThreshold * Display::pointScale;
    switch (e.phase) {
        case PointerPhase::Down:
            if (p != pointers_.end()) break;
            // Another finger changes the pan's centre: the pan starts again around all of them.
            if (panning_) {
                // Raised before the new finger joins, so it carries the old centre. The moved
                // flags survive, so UpdateGestures begins the new pan in this same frame, without
                // waiting for the threshold again.
                Raise(pans_, PanGesture{GestureState::Ended, Focus()});
                panning_ = false;
                for (Pointer& q : pointers_) q.start = q.position;
            }
            pointers_.push_back({e.id, e.position, e.position, now, false});
            break;
        case PointerPhase::Move:
            if (p == pointers_.end()) break;  // a mouse moving with no button held
            p->position = e.position;
            // Never reset while the finger is held: dragging out and back to the start is still no
            // tap.
            if (glm::distance(p->position, p->start) > threshold) p->moved = true;
            break;
        case PointerPhase::Up:
        case PointerPhase::Cancel: {
            if (p == pointers_.end()) break;
            p->position = e.position;
            if (glm::distance(p->position, p->start) > threshold) p->moved = true;
            // The finger is still listed here, so a size of 1 means it was alone. After a pinch,
            // when both fingers lift in one frame, the second does find size 1, but pinching_
            // stays true until UpdateGestures and blocks the tap.
            const bool tap = e.phase == PointerPhase::Up && !p->moved && pointers_.size() == 1 && !pinching_ &&
                             !panning_ && now - p->downTime <= tapSeconds;
            // Copied because erasing the entry invalidates p.
            const Vec2 at = p->position;
            pointers_.erase(p);
            // The pan ends; with fingers left it starts again around them where they are.
            if (panning_) {
                Raise(pans_, PanGesture{GestureState::Ended, at});
                panning_ = false;
                // A new pan begins this frame only if a remaining finger has already passed the
                // threshold; otherwise it waits until one does.
                for (Pointer& q : pointers_) q.start = q.position;
            }
            if (tap) Raise(taps_, TapGesture{at});
            break;
        }
    }
}

void InputSystem::UpdateGestures(double now) {
    // Pan: once any finger has moved past the threshold, around the fingers' centre.
    const bool anyMoved = std::any_of(pointers_.begin(), pointers_.end(), [](const Pointer& p) { return p.moved; });
    // No Ended here: ApplyPointer ends the pan whenever a finger joins or leaves.
    if (!pointers_.empty() && anyMoved) {
        if (!panning_) {
            // The pan begins where the fingers went down, so the point first touched stays
            // under them instead of lagging by the threshold.
            Vec2 start(0.0f);
            for (const Pointer& p : pointers_) start += p.start;
            start /= static_cast<float>(pointers_.size());
            panning_ = true;
            Raise(pans_, PanGesture{GestureState::Began, start});
        }
        // Began counts because a finger pressed and dragged within one frame keeps that phase.
        // Fingers that are all stationary raise nothing.
        const bool movedNow = std::any_of(touches_.begin(), touches_.end(),
                                          [](const Touch& t) { return t.phase == TouchPhase::Moved || t.phase == TouchPhase::Began; });
        if (movedNow) Raise(pans_, PanGesture{GestureState::Executing, Focus()});
    }

    // Pinch: the first two fingers.
    if (pointers_.size() >= 2) {
        const float d = glm::distance(pointers_[0].position, pointers_[1].position);
        if (!pinching_) {
            pinching_ = true;
            pinchDistance_ = d;
            Raise(pinches_, PinchGesture{GestureState::Began, Focus(), 1.0f, 0.0f});
        } else if (d != pinchDistance_ && pinchDistance_ > 0.0f) {
            // Relative to the last reported distance, not to the pinch's start: 100 to 150 gives
            // 1.5, then 150 to 300 gives 2, and the product 3 is the whole zoom.
            const float factor = d / pinchDistance_;
            // Distance in points: a change of 50 at a pointScale of 2 gives 25. The lower bound
            // prevents division by zero.
            const float movement = std::abs(d - pinchDistance_) / std::max(0.01f, Display::pointScale);
            pinchDistance_ = d;
            Raise(pinches_, PinchGesture{GestureState::Executing, Focus(), factor, movement});
        }
    } else if (pinching_) {
        pinching_ = false;
        Raise(pinches_, PinchGesture{GestureState::Ended, Focus(), 1.0f, 0.0f});
    }

    // Wheel zoom steps: a pinch of their own that ends after a short pause.
    for (const QueuedZoom& z : queuedZooms_) {
        // Wheel zooming has its own flag, so it neither blocks taps nor disturbs a finger pinch.
        // Several steps in one frame share one Began.
        if (!wheelZooming_) {
            wheelZooming_ = true;
            Raise(pinches_, PinchGesture{GestureState::Began, z.focus, 1.0f, 0.0f});
        }
        Raise(pinches_, PinchGesture{GestureState::Executing, z.focus, z.scaleFactor, z.movement});
        lastZoomTime_ = now;
    }
    queuedZooms_.clear();
    // Checked every frame, and each step restarts the wait: with zoomEndSeconds at 0.25 and the
    // last step at 5.0, the first frame at 5.25 or later ends it.
    if (wheelZooming_ && now - lastZoomTime_ >= zoomEndSeconds) {
        wheelZooming_ = false;
        Raise(pinches_, PinchGesture{GestureState::Ended, Focus(), 1.0f, 0.0f});
    }
}

}  // namespace eng
