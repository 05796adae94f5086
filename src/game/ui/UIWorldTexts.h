#pragma once
#include <array>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/math/Math.h"
#include "engine/ui/Widgets.h"
#include "game/foundation/MonoSingleton.h"

namespace slopeside {

// A floating text over the world (income over a served client, the reward over a repaired
// snow cannon): rises 100 units over 1.5 s with a short punch and fades out, then goes back to
// the pool.
class UIWorldText : public eng::Component {
public:
    eng::Ref<eng::Text> label;
    template <class V> void Reflect(V& v) { v.Required("label", label); }

    // Animated state the window draws: the label's height above its anchor, its scale, its
    // colour (alpha fading).
    float anchoredY = 0.0f;
    float scale = 1.0f;
    eng::Vec4 color{1, 1, 1, 1};

    void Awake() override;
    float baseAnchoredY() const { return baseAnchoredY_; }
    const eng::Vec4& baseColor() const { return baseColor_; }

private:
    friend class UIWorldTextsController;
    float baseAnchoredY_ = 0.0f;
    eng::Vec4 baseColor_{1, 1, 1, 1};
    double startedAt_ = 0.0;
};

// Makes the floating texts from the pool. At most `MaxAlive` are alive at once: a new one past
// that takes over the oldest, so any number of payments a frame costs a bounded amount (and,
// once the cap is reached, no objects are made or pooled at all). The controller animates them
// all in one pass each frame.
class UIWorldTextsController : public MonoSingleton<UIWorldTextsController> {
public:
    static constexpr size_t MaxAlive = 64;
    static constexpr float Duration = 1.5f;
    static constexpr float Rise = 100.0f;
    static constexpr float PunchDuration = 0.3f;
    static constexpr float Punch = 0.2f;

    const eng::Template* worldTextTemplate = nullptr;
    template <class V> void Reflect(V& v) { v.Required("worldTextTemplate", worldTextTemplate); }

    // A text at a world position.
    UIWorldText* CreateWorldText(const eng::Vec3& worldPosition, const std::string& value);
    // An amount of money, formatted as money at `fontNormalizedSize` when the text is read.
    UIWorldText* CreateMoneyText(const eng::Vec3& worldPosition, double amount, float fontNormalizedSize);

    void LateUpdate() override;
    size_t aliveCount() const { return count_; }
    // Objects made because the pool had none (the rest were reused).
    long created() const { return created_; }
    long recycled() const { return recycled_; }

private:
    UIWorldText* Take(const eng::Vec3& worldPosition);
    void Release(size_t ringIndex);
    std::array<eng::Ref<UIWorldText>, MaxAlive> ring_{};  // oldest at head_
    size_t head_ = 0;
    size_t count_ = 0;
    long created_ = 0;
    long recycled_ = 0;
};

}  // namespace slopeside
