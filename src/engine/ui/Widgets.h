#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/content/JsonReader.h"
#include "engine/core/ActionList.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace eng {

class ParticleSystem;

// Where a canvas sits on the screen. The window places it; nothing here is in pixels.
enum class Placement {
    TopBar = 0,
    BottomBar = 1,
    LeftColumn = 2,
    RightColumn = 3,
    CentredPanel = 4,
    FullScreen = 5,
    World = 6,  // over a world position: the anchor's (or the canvas object's own) position
};

template <>
struct EnumNames<Placement> {
    static constexpr bool defined = true;
    static constexpr std::pair<const char*, Placement> values[] = {
        {"TopBar", Placement::TopBar},           {"BottomBar", Placement::BottomBar},
        {"LeftColumn", Placement::LeftColumn},   {"RightColumn", Placement::RightColumn},
        {"CentredPanel", Placement::CentredPanel}, {"FullScreen", Placement::FullScreen},
        {"World", Placement::World},
    };
};
const char* PlacementName(Placement p);

// How a container lays out its children, in child order.
enum class LayoutKind {
    Column = 0,  // one under the other (the default of every object)
    Row = 1,     // side by side
    Group = 2,   // a framed block of its own, its children in a column
};

template <>
struct EnumNames<LayoutKind> {
    static constexpr bool defined = true;
    static constexpr std::pair<const char*, LayoutKind> values[] = {
        {"Column", LayoutKind::Column}, {"Row", LayoutKind::Row}, {"Group", LayoutKind::Group}};
};

// The root of a piece of interface. Enabled = shown; `inputEnabled` is its input receiver
// (switched off with the canvas, and at once when its view starts hiding). Canvases may nest:
// an inner canvas shows only while the outer ones do.
class Canvas : public Component {
public:
    Placement placement = Placement::CentredPanel;
    int order = 0;               // drawing order among canvases of one placement
    bool inputEnabled = true;    // the input receiver
    Ref<SceneObject> worldAnchor;  // World placement: follow this object (else the canvas object)

    template <class V> void Reflect(V& v) {
        v("placement", placement);
        v("order", order);
        v("inputEnabled", inputEnabled);
        v("worldAnchor", worldAnchor);
    }
    // Shown, and every enclosing canvas shown, and the object active.
    bool IsShown() const;
    Vec3 WorldPosition() const;
};

// Fades and gates input of a subtree. Groups nest: alpha multiplies, the flags combine.
class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;  // takes pointer events (and so blocks what is behind)

    template <class V> void Reflect(V& v) {
        v("alpha", alpha);
        v("interactable", interactable);
        v("blocksRaycasts", blocksRaycasts);
    }
    // alpha × every enclosing group's alpha.
    static float EffectiveAlpha(const SceneObject& o);
};

// The screen in layout units (the window maps them to pixels): its size and the part not
// covered by notches and rounded corners.
struct Screen {
    static float Width() { return width_; }
    static float Height() { return height_; }
    // (x, y, width, height) from the bottom left corner.
    static Vec4 SafeArea() { return safeArea_; }
    static void Set(float width, float height, const Vec4& safeArea) {
        width_ = width;
        height_ = height;
        safeArea_ = safeArea;
    }

private:
    inline static float width_ = 1080.0f;
    inline static float height_ = 1920.0f;
    inline static Vec4 safeArea_{0.0f, 0.0f, 1080.0f, 1920.0f};
};

// An element's place relative to where the layout puts it: an offset in layout units (slides,
// punches) and, for elements that fit a part of the screen, the anchors of that part (0..1).
class UiRect : public Component {
public:
    Vec2 anchoredPosition{0, 0};
    Vec2 anchorMin{0, 0};
    Vec2 anchorMax{1, 1};
    template <class V> void Reflect(V& v) {
        v("anchoredPosition", anchoredPosition);
        v("anchorMin", anchorMin);
        v("anchorMax", anchorMax);
    }
};

// Layout of an object's children (without it: a column). Widgets are laid out in child order.
class UiLayout : public Component {
public:
    LayoutKind kind = LayoutKind::Column;
    template <class V> void Reflect(V& v) { v("kind", kind); }
};

// A text: a locale term with "{0}" arguments, a literal, or a number that code sets and that is
// formatted only when the text is read (so a counter rewritten on every payment costs nothing
// until it is drawn or printed).
class Text : public Component {
public:
    using NumberFormatter = std::string (*)(double value, float arg);

    Vec4 color{1, 1, 1, 1};
    float fontSize = 1.0f;  // relative to the normal size

    template <class V> void Reflect(V& v) {
        v("term", term_);
        v("args", args_);
        v("text", literal_);
        v("color", color);
        v("fontSize", fontSize);
        if (!term_.empty() && !literal_.empty()) v.Fail(v.PointerOf("text"), "a text has a term or a literal, not both");
    }

    void SetTerm(const std::string& term, std::vector<std::string> args = {});
    void SetLiteral(const std::string& text);
    // Keeps the number; `format(value, arg)` makes the text when it is read.
    void SetNumber(double value, NumberFormatter format, float arg = 1.0f);
    // The number comes from `source(owner, last)` each time the text is read, for a figure that
    // would otherwise be worked out every frame whether anyone reads it or not; it stays as it
    // was once the owner is gone. Setting a number, a term or a literal ends it.
    using NumberSource = double (*)(const Component& owner, double last);
    void SetNumberSource(const Component& owner, NumberSource source, NumberFormatter format, float arg = 1.0f);
    bool hasNumberSource() const { return source_ != nullptr; }

    // What the player reads.
    const std::string& value() const;
    const std::string& term() const { return term_; }
    const std::vector<std::string>& args() const { return args_; }
    bool hasNumber() const { return format_ != nullptr; }
    double number() const {
        if (source_) ReadSource();
        return number_;
    }

private:
    void ReadSource() const;

    std::string term_;
    std::vector<std::string> args_;
    std::string literal_;
    NumberFormatter format_ = nullptr;
    NumberSource source_ = nullptr;
    ObjectId sourceOwner_;
    mutable double number_ = 0.0;
    float numberArg_ = 1.0f;
    mutable std::string cache_;
    mutable bool dirty_ = true;
};

// A picture: a sprite id, a colour, a fill amount (bars, radial timers) and an optional width
// in layout units (a bar's filled part).
class Image : public Component {
public:
    std::string sprite;
    Vec4 color{1, 1, 1, 1};
    float fillAmount = 1.0f;
    float width = -1.0f;  // below 0: the layout's

    template <class V> void Reflect(V& v) {
        v("sprite", sprite);
        v("color", color);
        v("fillAmount", fillAmount);
        v("width", width);
    }
};

// A button. A click runs the authored `onClick` calls, then the listeners added by code, in the
// order they were added. Pointer events arrive through UiInput, which first checks that the
// button can be reached at all (shown, canvas input on, groups blocking); the button itself
// then acts only while interactable (own flag, unlocked, enclosing groups interactable).
class Button : public Component {
public:
    bool interactable = true;
    bool locked = false;  // shown with a lock; does nothing
    ActionList onClick;

    template <class V> void Reflect(V& v) {
        v("interactable", interactable);
        v("locked", locked);
        v("onClick", onClick);
    }

    // A listener run on every click; the id removes it.
    int AddListener(std::function<void()> fn);
    void RemoveListener(int id);
    void RemoveAllListeners();
    size_t listenerCount() const;

    // Runs the click: authored calls, then listeners. Does not check interactable.
    void InvokeClick();
    // Own flag, unlocked, and every enclosing canvas group interactable.
    bool IsInteractable() const;

    // Pointer handlers (UiInput calls them once the button is reachable).
    virtual void OnPointerEnter() {}
    virtual void OnPointerExit() {}
    virtual void OnPointerDown() {}
    virtual void OnPointerUp() {}
    virtual void OnPointerClick();

private:
    struct Entry {
        int id;
        std::function<void()> fn;
    };
    std::vector<Entry> listeners_;
    int nextId_ = 1;
};

// A button that repeats its click while held: the first repeat after 0.5 s, each next one
// 0.85 times sooner, down to every 0.05 s. Releasing (or leaving the button) stops it, and so
// does the button becoming non-interactable (a repeat that empties the wallet ends the run; a
// new press is needed to start again). Every click and repeat plays the particle effect found
// among its children.
class ButtonHoldable : public Button {
public:
    static constexpr float maxFrequency = 0.5f;
    static constexpr float minFrequency = 0.05f;

    bool isPointerDown = false;
    float frequency = maxFrequency;
    float time = 0.0f;

    void Awake() override;
    void Update() override;
    void OnPointerDown() override;
    void OnPointerUp() override;
    void OnPointerExit() override;
    void OnPointerClick() override;
    int repeats() const { return repeats_; }

private:
    void PlayEffect();
    Ref<ParticleSystem> clickParticleEffect_;
    int repeats_ = 0;
};

// An on/off switch; a click flips it, then runs the button's calls and listeners.
class Toggle : public Button {
public:
    bool isOn = false;
    template <class V> void Reflect(V& v) {
        Button::Reflect(v);
        v("isOn", isOn);
    }
    void OnPointerClick() override;
};

// A bar: the fill image's width is maxWidth × the value's share of [min, max], clamped to
// [minWidth, maxWidth], and the image shows only while that width is above 0. An empty range
// (max = min) or a value that is not a number shows the bar full.
class ProgressBar : public Component {
public:
    Ref<Image> target;
    float minWidth = 0.0f;
    float maxWidth = 100.0f;
    Ref<Text> leftValueText;
    Ref<Text> currentValueText;
    Ref<Text> rightValueText;
    ActionList onHideProgressBar;
    float currentNormalizedValue = 0.0f;

    template <class V> void Reflect(V& v) {
        v("target", target);
        v("minWidth", minWidth);
        v("maxWidth", maxWidth);
        v("leftValueText", leftValueText);
        v("currentValueText", currentValueText);
        v("rightValueText", rightValueText);
        v("onHideProgressBar", onHideProgressBar);
    }

    // Texts given as nullptr are left as they are.
    void SetValue(float value, float min, float max, const std::string* leftValue = nullptr,
                  const std::string* currentValue = nullptr, const std::string* rightValue = nullptr);
    void SetProgressBarFillColor(const Vec4& color);
    void HideProgressBar();
    void SetCurrentValueActive(bool active);
    // (value − min) / (max − min) in [0, 1]; 1 when the range is empty or the result not finite.
    static float Normalized(float value, float min, float max);
};

// Registers the interface components under their content names.
void RegisterUiTypes(class TypeRegistry& registry);

}  // namespace eng
