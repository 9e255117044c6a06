// A clean game world per test, on the virtual clock, stepped at 60 frames per second.
#pragma once

#include "framework/GameWorld.h"

namespace test {

class TestWorld {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    explicit TestWorld(Framework::GameWorldOptions options = {}) : game_(options) {}

    platform::World& world() { return game_.world(); }
    Framework::GameWorld& game() { return game_; }
    void Step(float dt = kFrame) { game_.Step(dt); }
    void StepFrames(int frames, float dt = kFrame) {
        for (int i = 0; i < frames; ++i) game_.Step(dt);
    }

private:
    Framework::GameWorld game_;
};

}  // namespace test
