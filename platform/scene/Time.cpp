// Frame time: advancing one world's clock, and the static readers of the current world's.
#include "platform/scene/Time.h"

#include <algorithm>

#include "platform/core/EngineContext.h"
#include "platform/scene/World.h"

namespace platform {

void TimeState::Advance(float dt) {
    if (!(dt > 0)) dt = 0;  // also catches NaN
    unscaledDeltaTime = dt;
    deltaTime = std::min(dt, maximumDeltaTime) * timeScale;
    unscaledTime += dt;
    time += deltaTime;
    ++frameCount;
}

namespace {

// The current world's clock in one look-up (every guest and timer asks each frame), or null without a world.
const TimeState* TimeCurrentClock() {
    const EngineContext* context = EngineContext::CurrentOrNull();
    const World* world = context != nullptr ? context->world() : nullptr;
    return world != nullptr ? &world->time() : nullptr;
}

}  // namespace

float Time::deltaTime() {
    const TimeState* clock = TimeCurrentClock();
    return clock != nullptr ? clock->deltaTime : 0.0f;
}
float Time::unscaledDeltaTime() {
    const TimeState* clock = TimeCurrentClock();
    return clock != nullptr ? clock->unscaledDeltaTime : 0.0f;
}
double Time::time() {
    const TimeState* clock = TimeCurrentClock();
    return clock != nullptr ? clock->time : 0.0;
}
double Time::unscaledTime() {
    const TimeState* clock = TimeCurrentClock();
    return clock != nullptr ? clock->unscaledTime : 0.0;
}
std::int64_t Time::frameCount() {
    const TimeState* clock = TimeCurrentClock();
    return clock != nullptr ? clock->frameCount : 0;
}
float Time::timeScale() {
    const TimeState* clock = TimeCurrentClock();
    return clock != nullptr ? clock->timeScale : 1.0f;
}

void Time::SetTimeScale(float scale) {
    if (!World::HasCurrent()) return;
    World::Current().time().timeScale = scale > 0 ? scale : 0.0f;
}

}  // namespace platform
