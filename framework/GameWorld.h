// One whole game world: the scene, the clocks, the tweens and every piece of static game state,
// made together and torn down together, so a test or a new game always starts clean.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/World.h"

namespace platform {
class VirtualTimerService;
}

namespace Framework {

struct GameWorldOptions {
    // Headless runs and tests: interval timers count on the frame clock instead of a worker thread.
    bool virtualClock = true;
    std::uint64_t seed = 1;
};

class GameWorld {
public:
    explicit GameWorld(GameWorldOptions options = {});
    ~GameWorld();
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    platform::World& world() { return *world_; }
    // The virtual clock, or null with real timers.
    platform::VirtualTimerService* virtualTimers() { return virtualTimers_; }

    void Step(float dt) { world_->Step(dt); }

private:
    std::unique_ptr<platform::World> world_;
    platform::VirtualTimerService* virtualTimers_ = nullptr;
};

}  // namespace Framework
