/*
 * Implements the interface components: what they show and how they react to clicks. Visibility,
 * opacity and interactability are not stored as combined values but worked out on request by
 * walking up the parents, so a change on an ancestor counts at once. Text caches its string behind
 * a dirty flag and rebuilds it when read. Buttons funnel their clicks into InvokeClick, which the
 * holdable button also calls from Update while it is held.
 */
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/ParticleSystem.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Locale.h"

namespace eng {

const char* PlacementName(Placement p) {
    for (const auto& [name, value] : EnumNames<Placement>::values)
        if (value == p) return name;
    return "?";
}

bool Canvas::IsShown() const {
    if (!gameObject().activeInHierarchy()) return false;
    for (const SceneObject* o = &gameObject(); o; o = o->parent())
        if (const Canvas* c = o->GetComponent<Canvas>(); c && !c->enabled()) return false;
    return true;
}

Vec3 Canvas::WorldPosition() const {
    if (const SceneObject* a = worldAnchor.Get()) return a->transform().position();
    return transform().position();
}

// Starts at the object itself, so its own group counts too: 0.5 inside 0.5 gives 0.25. Disabled
// groups leave the result unchanged.
float CanvasGroup::EffectiveAlpha(const SceneObject& o) {
    float a = 1.0f;
    for (const SceneObject* p = &o; p; p = p->parent())
        if (const CanvasGroup* g = p->GetComponent<CanvasGroup>(); g && g->enabled()) a *= g->alpha;
    return a;
}

// --- Text ---

void Text::SetTerm(const std::string& term, std::vector<std::string> args) {
    term_ = term;
    args_ = std::move(args);
    literal_.clear();
    // value() prefers a number over a term and a term over a literal, so the formatter has to go
    // or the old number would still be shown.
    format_ = nullptr;
    source_ = nullptr;
    dirty_ = true;
}

void Text::SetLiteral(const std::string& text) {
    // Setting the same literal again keeps the cached string. The other tests make sure that a
    // literal is what the cache holds now.
    if (!dirty_ && format_ == nullptr && term_.empty() && literal_ == text) return;
    literal_ = text;
    term_.clear();
    args_.clear();
    format_ = nullptr;
    source_ = nullptr;
    dirty_ = true;
}

void Text::SetNumber(double value, NumberFormatter format, float arg) {
    // Cleared before the early return, so that setting an unchanged number still ends the source.
    source_ = nullptr;
    if (format_ == format && number_ == value && numberArg_ == arg) return;
    format_ = format;
    number_ = value;
    numberArg_ = arg;
    dirty_ = true;
}

// A new source or owner alone does not mark the text dirty; the next read asks the source and does
// so if the number differs. The owner is kept by id, so it may be destroyed before this text.
void Text::SetNumberSource(const Component& owner, NumberSource source, NumberFormatter format, float arg) {
    if (format_ != format || numberArg_ != arg) dirty_ = true;
    format_ = format;
    numberArg_ = arg;
    source_ = source;
    sourceOwner_ = owner.Id();
}

void Text::ReadSource() const {
    // The cast holds because sourceOwner_ is only ever set from a Component's id.
    const auto* owner = static_cast<const Component*>(Object::Resolve(sourceOwner_));
    if (!owner) return;
    const double v = source_(*owner, number_);
    if (v == number_) return;
    number_ = v;
    dirty_ = true;
}

const std::string& Text::value() const {
    // Must come before the dirty test, since reading the source is what may set the flag.
    if (source_) ReadSource();
    if (!dirty_) return cache_;
    if (format_) cache_ = format_(number_, numberArg_);
    else if (!term_.empty()) cache_ = Locale::Format(term_, args_);
    else cache_ = literal_;
    dirty_ = false;
    return cache_;
}

// --- Button ---

int Button::AddListener(std::function<void()> fn) {
    // Ids only count up, even after RemoveAllListeners, so an old id never removes a newer
    // listener.
    listeners_.push_back({nextId_, std::move(fn)});
    return nextId_++;
}

void Button::RemoveListener(int id) {
    for (auto& e : listeners_)
        if (e.id == id) e.fn = nullptr;  // cleared, not erased: a click may be running the list
    std::erase_if(listeners_, [](const Entry& e) { return !e.fn; });
}

void Button::RemoveAllListeners() { listeners_.clear(); }

size_t Button::listenerCount() const { return listeners_.size(); }

void Button::InvokeClick() {
    Invoke(onClick);
    // By index: a listener may add listeners (they run from the next click) or remove them.
    const size_t n = listeners_.size();
    for (size_t i = 0; i < n && i < listeners_.size(); ++i) {
        auto fn = listeners_[i].fn;  // a copy: the listener may remove itself
        if (fn) fn();
    }
}

bool Button::IsInteractable() const {
    if (!interactable || locked) return false;
    for (const SceneObject* o = &gameObject(); o; o = o->parent())
        if (const CanvasGroup* g = o->GetComponent<CanvasGroup>(); g && g->enabled() && !g->interactable) return false;
    return true;
}

void Button::OnPointerClick() {
    if (IsInteractable()) InvokeClick();
}

// --- ButtonHoldable ---

void ButtonHoldable::Awake() { clickParticleEffect_ = gameObject().GetComponentInChildren<ParticleSystem>(true); }

void ButtonHoldable::PlayEffect() {
    if (ParticleSystem* p = clickParticleEffect_.Get()) p->Play(true);
}

void ButtonHoldable::OnPointerDown() {
    if (!IsInteractable()) return;
    // Each press starts again at the slowest pace, whatever the last one had reached.
    frequency = maxFrequency;
    time = 0.0f;
    isPointerDown = true;
}

void ButtonHoldable::OnPointerUp() {
    if (IsInteractable()) isPointerDown = false;
}

void ButtonHoldable::OnPointerExit() {
    if (IsInteractable()) isPointerDown = false;
}

void ButtonHoldable::OnPointerClick() {
    if (!IsInteractable()) return;
    InvokeClick();
    PlayEffect();
}

void ButtonHoldable::Update() {
    // Only a held button has anything to do; the interactable test walks up the parents.
    if (!isPointerDown) return;
    if (!IsInteractable()) {
        isPointerDown = false;
        return;
    }
    time += Time::deltaTime();
    if (time > frequency) {
        // `frequency` is the wait in seconds, not a rate: 0.5, then 0.425, then 0.361, reaching
        // the 0.05 floor at the fifteenth repeat.
        frequency = std::clamp(frequency * 0.85f, minFrequency, maxFrequency);
        ++repeats_;
        InvokeClick();
        PlayEffect();
        // Drops the time beyond the wait, so one long frame gives a single repeat, not a burst.
        time = 0.0f;
    }
}

// --- Toggle ---

void Toggle::OnPointerClick() {
    if (!IsInteractable()) return;
    // Flipped before the calls run, so listeners read the new state.
    isOn = !isOn;
    InvokeClick();
}

// --- ProgressBar ---

float ProgressBar::Normalized(float value, float min, float max) {
    const float range = max - min;
    // Written as a negation so that a NaN range is caught along with an empty one. A reversed
    // range works: 2 between min 10 and max 0 gives 0.8.
    if (!(std::fabs(range) > 0.0f)) return 1.0f;
    const float n = (value - min) / range;
    // Has to precede the clamp, which would pass NaN through.
    if (!std::isfinite(n)) return 1.0f;
    return std::clamp(n, 0.0f, 1.0f);
}

void ProgressBar::SetValue(float value, float min, float max, const std::string* leftValue, const std::string* currentValue,
                           const std::string* rightValue) {
    currentNormalizedValue = Normalized(value, min, max);
    if (leftValue)
        if (Text* t = leftValueText.Get()) t->SetLiteral(*leftValue);
    if (currentValue)
        if (Text* t = currentValueText.Get()) t->SetLiteral(*currentValue);
    if (rightValue)
        if (Text* t = rightValueText.Get()) t->SetLiteral(*rightValue);
    if (Image* img = target.Get()) {
        // With maxWidth 100, the value 30 in 0..120 gives 0.25 and a width of 25. The inner max
        // keeps the upper bound from falling below the lower, which std::clamp does not allow.
        // With a minWidth above 0 the image stays visible even at a share of 0.
        const float w = std::clamp(maxWidth * currentNormalizedValue, minWidth, std::max(minWidth, maxWidth));
        img->width = w;
        img->fillAmount = currentNormalizedValue;
        const bool show = w > 0.0f;
        if (img->gameObject().activeSelf() != show) img->gameObject().SetActive(show);
    }
}

void ProgressBar::SetProgressBarFillColor(const Vec4& color) {
    if (Image* img = target.Get()) img->color = color;
}

// Only runs the authored calls; whatever hides the bar has to be among them.
void ProgressBar::HideProgressBar() { Invoke(onHideProgressBar); }

void ProgressBar::SetCurrentValueActive(bool active) {
    if (Text* t = currentValueText.Get()) t->gameObject().SetActive(active);
}

void RegisterUiTypes(TypeRegistry& r) {
    r.RegisterComponent<Canvas>("Canvas");
    r.RegisterComponent<CanvasGroup>("CanvasGroup");
    r.RegisterComponent<UiLayout>("UiLayout");
    r.RegisterComponent<UiRect>("UiRect");
    // Locale's content check looks for this exact name, so renaming it here means changing it
    // there too.
    r.RegisterComponent<Text>("Text");
    r.RegisterComponent<Image>("Image");
    r.RegisterComponent<Button>("Button");
    r.RegisterComponent<ButtonHoldable>("ButtonHoldable");
    r.RegisterComponent<Toggle>("Toggle");
    r.RegisterComponent<ProgressBar>("ProgressBar");
}

}  // namespace eng
