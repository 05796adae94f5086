#pragma once
#include <utility>

#include "engine/content/JsonReader.h"

namespace eng {

// Shapes of a tween's progress over its duration. `Default` is what a tween uses unless told
// otherwise; it reads as OutQuad.
enum class Ease {
    Default,
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
    Flash, InFlash, OutFlash, InOutFlash,
};

// Eased progress for t in [0, 1]. Every ease maps 0 to 0 and 1 to 1; Back, Elastic and Flash
// leave [0, 1] on the way.
float EaseValue(Ease ease, float t);

template <>
struct EnumNames<Ease> {
    static constexpr bool defined = true;
    static constexpr std::pair<const char*, Ease> values[] = {
        {"Default", Ease::Default},       {"Linear", Ease::Linear},         {"InSine", Ease::InSine},
        {"OutSine", Ease::OutSine},       {"InOutSine", Ease::InOutSine},   {"InQuad", Ease::InQuad},
        {"OutQuad", Ease::OutQuad},       {"InOutQuad", Ease::InOutQuad},   {"InCubic", Ease::InCubic},
        {"OutCubic", Ease::OutCubic},     {"InOutCubic", Ease::InOutCubic}, {"InQuart", Ease::InQuart},
        {"OutQuart", Ease::OutQuart},     {"InOutQuart", Ease::InOutQuart}, {"InQuint", Ease::InQuint},
        {"OutQuint", Ease::OutQuint},     {"InOutQuint", Ease::InOutQuint}, {"InExpo", Ease::InExpo},
        {"OutExpo", Ease::OutExpo},       {"InOutExpo", Ease::InOutExpo},   {"InCirc", Ease::InCirc},
        {"OutCirc", Ease::OutCirc},       {"InOutCirc", Ease::InOutCirc},   {"InBack", Ease::InBack},
        {"OutBack", Ease::OutBack},       {"InOutBack", Ease::InOutBack},   {"InElastic", Ease::InElastic},
        {"OutElastic", Ease::OutElastic}, {"InOutElastic", Ease::InOutElastic}, {"InBounce", Ease::InBounce},
        {"OutBounce", Ease::OutBounce},   {"InOutBounce", Ease::InOutBounce}, {"Flash", Ease::Flash},
        {"InFlash", Ease::InFlash},       {"OutFlash", Ease::OutFlash},     {"InOutFlash", Ease::InOutFlash},
    };
};

}  // namespace eng
