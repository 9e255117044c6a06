// One whole game: the engine's registries, the framework's state with every manager, and the scene, as members
// built in that order and destroyed in reverse. Nothing of a game outlives it, and two games in one process share
// nothing: each call reaches the current game, which is the one being built or stepped (or made current).
//
// The scene's components have their own Update, but the bar's simulation does not run through them: Main ticks
// GameManager, which ticks BarManager and GuestManager, which tick the workers, stations and guests in the fixed
// order the game's rules need (see shell/Main.h).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/EngineContext.h"
#include "platform/scene/World.h"

namespace platform {
class VirtualTimerService;
}

namespace Framework {

class GameContext;

struct GameWorldOptions {
    // Headless runs and tests: interval timers count on the frame clock instead of a worker thread.
    bool virtualClock = true;
    std::uint64_t seed = 1;
};

class GameWorld {
public:
    // Becomes the current game.
    explicit GameWorld(GameWorldOptions options = {});
    ~GameWorld();
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    platform::World& world() { return *world_; }
    platform::EngineContext& engine() { return engine_; }
    GameContext& context();

    // Calls outside a frame reach the current game; this one from now on.
    void MakeCurrent() { engine_.MakeCurrent(); }
    bool isCurrent() const { return engine_.isCurrent(); }
    // One frame, in this game whichever was current.
    void Step(float dt) { world_->Step(dt); }

private:
    platform::EngineContext engine_;
    platform::VirtualTimerService* virtualTimers_ = nullptr;
    std::unique_ptr<platform::World> world_;
};

}  // namespace Framework
