#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/math/Math.h"

namespace eng {

class World;

// Raw pointer input: the mouse is pointer 0, touches carry their own ids. Positions are screen
// pixels (top-left origin).
enum class PointerPhase : uint8_t { Down, Move, Up, Cancel };
struct PointerEvent {
    int id = 0;
    PointerPhase phase = PointerPhase::Down;
    Vec2 position{0.0f};
};

enum class Key : uint8_t { Escape, Left, Right, Up, Down, Count };

// Touch phases of this frame, as a phone reports them.
enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };
struct Touch {
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0.0f};
};

// What the gesture recogniser reports, delivered in the frame's input phase.
enum class GestureState : uint8_t { Began, Executing, Ended };
struct TapGesture {
    Vec2 position{0.0f};  // the first touch's position when it lifted
};
struct PanGesture {
    GestureState state = GestureState::Began;
    Vec2 focus{0.0f};  // the pointers' centre
};
struct PinchGesture {
    GestureState state = GestureState::Began;
    Vec2 focus{0.0f};
    float scaleFactor = 1.0f;  // this update's distance between the fingers over the last one
    float movement = 0.0f;     // how far the fingers moved apart or together, in points
};

class InputSystem;

// The input of the current world. Front ends queue events between frames; the frame's input
// phase makes them this frame's events, updates the touches and runs the gesture recogniser.
class Input {
public:
    // Adds the input phase to the world (once; later calls return the same system).
    static InputSystem& Install(World& world);
    static InputSystem* Current();

    // Queueing, for the window and the script driver (no effect without an installed world).
    static void QueuePointer(const PointerEvent& e);
    static void QueueKeyDown(Key key);
    // Whether a key is held from now on (arrow keys pan the camera while held).
    static void SetKeyHeld(Key key, bool held);
    // One step of a zoom that is not made by two fingers (a mouse wheel): a pinch update of
    // `scaleFactor` and `movement` points around `focus`. The pinch ends after a short pause.
    static void QueueZoom(const Vec2& focus, float scaleFactor, float movement);

    // This frame.
    static bool GetKeyDown(Key key);
    static bool GetKey(Key key);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static const std::vector<Touch>& touches();
    static int touchCount() { return static_cast<int>(touches().size()); }
    // Whether pointers are fingers (phone) rather than a mouse.
    static inline bool isMobile = false;
};

// One world's input state and gesture recogniser.
class InputSystem {
public:
    explicit InputSystem(World& world);
    ~InputSystem();
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;
    static InputSystem* Find(const World& world);

    void QueuePointer(const PointerEvent& e) { queuedPointers_.push_back(e); }
    void QueueKeyDown(Key key) { queuedKeys_ |= 1u << static_cast<unsigned>(key); }
    void SetKeyHeld(Key key, bool held) {
        if (held) keysHeld_ |= 1u << static_cast<unsigned>(key);
        else keysHeld_ &= ~(1u << static_cast<unsigned>(key));
    }
    bool GetKey(Key key) const { return (keysHeld_ >> static_cast<unsigned>(key)) & 1u; }
    void QueueZoom(const Vec2& focus, float scaleFactor, float movement);

    // Runs in the frame's input phase.
    void BeginFrame();

    bool GetKeyDown(Key key) const { return (keysDown_ >> static_cast<unsigned>(key)) & 1u; }
    bool mouseDown() const { return mouseDown_; }
    bool mouseUp() const { return mouseUp_; }
    const std::vector<Touch>& touches() const { return touches_; }
    const std::vector<PointerEvent>& pointerEvents() const { return frameEvents_; }

    // Gesture listeners; each returns an id for RemoveListener.
    int AddTapListener(std::function<void(const TapGesture&)> fn);
    int AddPanListener(std::function<void(const PanGesture&)> fn);
    int AddPinchListener(std::function<void(const PinchGesture&)> fn);
    void RemoveListener(int id);

    // Recogniser settings, in points: a pointer that moves further than this is no tap and
    // starts a pan; a tap lasts at most tapSeconds.
    float moveThreshold = 8.0f;
    float tapSeconds = 0.6f;
    float zoomEndSeconds = 0.2f;

private:
    struct Pointer {
        int id;
        Vec2 start, position;
        double downTime;
        bool moved;
    };
    template <class G> struct Listener {
        int id;
        std::function<void(const G&)> fn;
    };

    void ApplyPointer(const PointerEvent& e, double now);
    void UpdateGestures(double now);
    Vec2 Focus() const;
    template <class G> void Raise(std::vector<Listener<G>>& list, const G& g);

    World& world_;
    std::vector<PointerEvent> queuedPointers_, frameEvents_;
    uint32_t queuedKeys_ = 0, keysDown_ = 0, keysHeld_ = 0;
    bool mouseDown_ = false, mouseUp_ = false;
    std::vector<Touch> touches_;
    std::vector<Pointer> pointers_;

    bool panning_ = false;
    bool pinching_ = false;
    float pinchDistance_ = 0.0f;
    size_t pinchPointers_ = 0;
    struct QueuedZoom {
        Vec2 focus;
        float scaleFactor, movement;
    };
    std::vector<QueuedZoom> queuedZooms_;
    bool wheelZooming_ = false;
    double lastZoomTime_ = 0.0;

    int nextId_ = 1;
    std::vector<Listener<TapGesture>> taps_;
    std::vector<Listener<PanGesture>> pans_;
    std::vector<Listener<PinchGesture>> pinches_;
};

}  // namespace eng
