// Easing curves for tweens: the standard Penner equations on a normalised time 0..1.
#pragma once

namespace platform {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,  // the default of every tween
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    InOutBack,
};

// Overshoot of the Back curves (about 10 % past the end).
inline constexpr float kBackOvershoot = 1.70158f;

// The eased progress at normalised time t. t is clamped to [0, 1]; the result may leave [0, 1]
// for the Back curves.
float Evaluate(Ease ease, float t);

}  // namespace platform
