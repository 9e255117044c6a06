// Building a game: its clock, its tweens and input in the frame, then the scene.
#include "framework/GameWorld.h"

#include "framework/GameContext.h"
#include "platform/audio/Audio.h"
#include "platform/scene/Input.h"
#include "platform/core/IntervalTimer.h"
#include "platform/core/Random.h"
#include "platform/scene/Time.h"
#include "platform/core/Tween.h"

namespace Framework {

GameWorld::GameWorld(GameWorldOptions options) {
    engine_.random().Seed(options.seed);
    if (options.virtualClock) {
        auto service = std::make_unique<platform::VirtualTimerService>();
        virtualTimers_ = service.get();
        engine_.SetTimers(std::move(service));
    } else {
        engine_.SetTimers(std::make_unique<platform::ThreadTimerService>());
    }
    // The framework's state before the scene, so the scene's components find it and go before it.
    engine_.extension<GameContext>();
    world_ = std::make_unique<platform::World>();
    // First in the frame: last frame's input edges end before any backend feeds this frame's.
    world_->AddPhaseHook(platform::FramePhase::PollInput, [] { platform::Input::BeginFrame(); });
    if (virtualTimers_ != nullptr) {
        world_->AddPhaseHook(platform::FramePhase::Timers,
                             [clock = virtualTimers_] { clock->Advance(platform::Time::unscaledDeltaTime()); });
    }
    world_->AddPhaseHook(platform::FramePhase::Tweens,
                         [] {
        platform::TweenManager::Current().Update(platform::Time::deltaTime(), platform::Time::unscaledDeltaTime());
    });
    platform::Audio::Install(*world_);
}

GameWorld::~GameWorld() {
    // The scene goes first, while the managers and the engine it uses are still there.
    platform::EngineContext::Scope scope(engine_);
    world_.reset();
}

GameContext& GameWorld::context() { return engine_.extension<GameContext>(); }

}  // namespace Framework
