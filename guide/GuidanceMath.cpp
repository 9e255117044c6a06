// The spring step and the equality tolerance of the overlays.
#include "guide/GuidanceMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Math.h"

namespace GuidanceMath {

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    return platform::math::SmoothDamp(current, target, velocity, smoothTime, dt);
}

bool Approximately(float a, float b) {
    const float tolerance =
        std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), std::numeric_limits<float>::denorm_min() * 8.0f);
    return std::fabs(b - a) < tolerance;
}

}  // namespace GuidanceMath
