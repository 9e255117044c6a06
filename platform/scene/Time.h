// Frame time of the current world: scaled and unscaled delta, elapsed time, frame count, time scale.
#pragma once

#include <cstdint>

namespace platform {

// The clock one world keeps; Time reads the current world's.
struct TimeState {
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    double time = 0;          // scaled seconds since the world started
    double unscaledTime = 0;  // real (stepped) seconds since the world started
    std::int64_t frameCount = 0;
    float timeScale = 1;
    // A stalled frame (debugger, window drag) never advances the game by more than this.
    float maximumDeltaTime = 1.0f / 3.0f;

    // Starts a new frame of `dt` stepped seconds.
    void Advance(float dt);
};

class Time {
public:
    // All readers return zero (time scale one) when there is no current world.
    static float deltaTime();
    static float unscaledDeltaTime();
    static double time();
    static double unscaledTime();
    static std::int64_t frameCount();
    static float timeScale();
    static void SetTimeScale(float scale);  // negative values become 0
};

}  // namespace platform
