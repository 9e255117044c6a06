// Frame time: advancing one world's clock, and the static readers of the current world's.
#include "platform/Time.h"

#include <algorithm>

#include "platform/World.h"

namespace platform {

void TimeState::Advance(float dt) {
    if (!(dt > 0)) dt = 0;  // also catches NaN
    unscaledDeltaTime = dt;
    deltaTime = std::min(dt, maximumDeltaTime) * timeScale;
    unscaledTime += dt;
    time += deltaTime;
    ++frameCount;
}

float Time::deltaTime() { return World::HasCurrent() ? World::Current().time().deltaTime : 0.0f; }
float Time::unscaledDeltaTime() { return World::HasCurrent() ? World::Current().time().unscaledDeltaTime : 0.0f; }
double Time::time() { return World::HasCurrent() ? World::Current().time().time : 0.0; }
double Time::unscaledTime() { return World::HasCurrent() ? World::Current().time().unscaledTime : 0.0; }
std::int64_t Time::frameCount() { return World::HasCurrent() ? World::Current().time().frameCount : 0; }
float Time::timeScale() { return World::HasCurrent() ? World::Current().time().timeScale : 1.0f; }

void Time::SetTimeScale(float scale) {
    if (!World::HasCurrent()) return;
    World::Current().time().timeScale = scale > 0 ? scale : 0.0f;
}

}  // namespace platform
