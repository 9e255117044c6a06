// The smoothing shared by the tutorial's overlays: a critically damped spring towards a target, and the tolerance
// below which a step is not worth writing to the material.
#pragma once

namespace GuidanceMath {

// The engine's spring (platform::math::SmoothDamp), as the overlays use it.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt);

// Equal within a millionth of the larger magnitude (or eight of the smallest positive floats near zero).
bool Approximately(float a, float b);

}  // namespace GuidanceMath
