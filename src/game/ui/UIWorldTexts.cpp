/*
 * Shows short-lived texts in the world that rise, swing once in size and fade out. The live texts
 * sit in a ring of MaxAlive slots, with head_ at the oldest and count_ slots in use from there.
 * Take adds at the end and LateUpdate removes at the head, which works because every text lasts
 * the same Duration. Objects come from the pool and go back to it, except at the cap, where the
 * oldest is reused directly.
 */
#include "game/ui/UIWorldTexts.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/time/Time.h"
#include "game/foundation/PoolController.h"
#include "game/foundation/format/Extensions.h"

namespace slopeside {
namespace {

std::string FormatMoney(double amount, float fontSize) { return Extensions::ToMoneyString(amount, fontSize, false); }

// Starts fast and slows towards the end: half the time gives 0.75 of the way.
float OutQuad(float t) { return 1.0f - (1.0f - t) * (1.0f - t); }

}  // namespace

// Remembers the label's own colour, since the fade overwrites it and a reused text must start from
// it again.
void UIWorldText::Awake() {
    anchoredY = baseAnchoredY_;
    if (eng::Text* t = label.Get()) baseColor_ = t->color;
    color = baseColor_;
}

UIWorldText* UIWorldTextsController::Take(const eng::Vec3& worldPosition) {
    // Turned 90 degrees about the X axis, so the text lies flat.
    static const eng::Quat rotation = eng::QuatFromEulerDegrees({90.0f, 0.0f, 0.0f});
    UIWorldText* text = nullptr;
    if (count_ == MaxAlive) {
        // At the cap: the oldest text starts over at the new place.
        text = ring_[head_].Get();
        head_ = (head_ + 1) % MaxAlive;
        --count_;
        ++recycled_;
        if (text) {
            text->gameObject().transform().SetPositionAndRotation(worldPosition, rotation);
        }
    }
    // Also reached at the cap when the oldest slot turned out empty. A failure below adds nothing,
    // so head_ and count_ still agree.
    if (!text) {
        PoolController* pool = PoolController::Instance();
        if (!pool || !worldTextTemplate) {
            eng::Log::Dev("world text: no pool or no template");
            return nullptr;
        }
        const size_t pooled = pool->pooledCount();
        eng::SceneObject& o = pool->CreateObject(*worldTextTemplate, worldPosition, rotation, nullptr);
        if (pool->pooledCount() == pooled) ++created_;  // none to reuse: a new object
        text = o.GetComponent<UIWorldText>();
        if (!text) {
            eng::Log::Dev("world text: the template '{}' has no UIWorldText", worldTextTemplate->name());
            pool->DestroyObject(o);
            return nullptr;
        }
    }
    // The first free slot after the newest text. With 4 slots, all full and head_ at 1, the steps
    // above leave head_ 2 and count_ 3, and (2 + 3) % 4 is slot 1, the one just vacated.
    ring_[(head_ + count_) % MaxAlive] = text;
    ++count_;
    // A reused text still has the height, size and faded colour of its last run, so all of it is
    // put back.
    text->startedAt_ = eng::Time::time();
    text->anchoredY = text->baseAnchoredY_;
    text->scale = 1.0f;
    text->color = text->baseColor_;
    if (eng::Text* l = text->label.Get()) l->color = text->baseColor_;
    return text;
}

// Gives null when Take finds no text to use, so callers have to check.
UIWorldText* UIWorldTextsController::CreateWorldText(const eng::Vec3& worldPosition, const std::string& value) {
    UIWorldText* t = Take(worldPosition);
    if (t)
        if (eng::Text* l = t->label.Get()) l->SetLiteral(value);
    return t;
}

UIWorldText* UIWorldTextsController::CreateMoneyText(const eng::Vec3& worldPosition, double amount, float fontNormalizedSize) {
    UIWorldText* t = Take(worldPosition);
    if (t)
        if (eng::Text* l = t->label.Get()) l->SetNumber(amount, &FormatMoney, fontNormalizedSize);
    return t;
}

// Empties the slot only; moving head_ and count_ is left to the caller.
void UIWorldTextsController::Release(size_t ringIndex) {
    if (UIWorldText* t = ring_[ringIndex].Get())
        if (PoolController* pool = PoolController::Instance()) pool->DestroyObject(t->gameObject());
    ring_[ringIndex] = nullptr;
}

void UIWorldTextsController::LateUpdate() {
    const double now = eng::Time::time();
    // Texts end in creation order: the finished ones are at the head.
    while (count_ > 0) {
        UIWorldText* t = ring_[head_].Get();
        // An empty slot counts as finished, so it cannot block the texts behind it.
        if (t && now - t->startedAt_ < Duration) break;
        Release(head_);
        head_ = (head_ + 1) % MaxAlive;
        --count_;
    }
    for (size_t i = 0; i < count_; ++i) {
        UIWorldText* t = ring_[(head_ + i) % MaxAlive].Get();
        if (!t) continue;
        const float e = static_cast<float>(now - t->startedAt_);
        const float k = std::min(1.0f, e / Duration);
        // Halfway through, the text has risen 0.75 of Rise and keeps 0.25 of its opacity.
        t->anchoredY = t->baseAnchoredY_ + Rise * OutQuad(k);
        // One swing out and back, fading to rest.
        const float p = std::min(1.0f, e / PunchDuration);
        // The scale is 1 at both ends of the swing. At its middle the sine is 1 and the damping
        // 0.5, which gives 1 + Punch / 2.
        t->scale = 1.0f + Punch * std::sin(p * 3.14159265f) * (1.0f - p);
        t->color = t->baseColor_;
        t->color.w = t->baseColor_.w * (1.0f - OutQuad(k));
        if (eng::Text* l = t->label.Get()) l->color = t->color;
    }
}

}  // namespace slopeside
