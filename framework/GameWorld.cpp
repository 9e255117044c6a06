// Building and tearing down the game world, with the frame phases of timers and tweens.
#include "framework/GameWorld.h"

#include "data/LocalizationManager.h"
#include "framework/Messenger.h"
#include "input/JoyStick.h"
#include "framework/MyDebuger.h"
#include "framework/Singleton.h"
#include "framework/Timer.h"
#include "platform/Audio.h"
#include "platform/Input.h"
#include "platform/IntervalTimer.h"
#include "platform/KeyValueStore.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Time.h"
#include "platform/Tween.h"

namespace Framework {

GameWorld::GameWorld(GameWorldOptions options) {
    platform::Random::Seed(options.seed);
    if (options.virtualClock) {
        auto service = std::make_unique<platform::VirtualTimerService>();
        virtualTimers_ = service.get();
        platform::TimerService::SetCurrent(std::move(service));
    } else {
        platform::TimerService::SetCurrent(std::make_unique<platform::ThreadTimerService>());
    }
    platform::TweenManager::Current().Reset();
    platform::Input::Reset();
    JoyStickInPutManager::ResetShared();
    world_ = std::make_unique<platform::World>();
    // First in the frame: last frame's input edges end before any backend feeds this frame's.
    world_->AddPhaseHook(platform::FramePhase::PollInput, [] { platform::Input::BeginFrame(); });
    if (virtualTimers_ != nullptr) {
        world_->AddPhaseHook(platform::FramePhase::Timers,
                             [clock = virtualTimers_] { clock->Advance(platform::Time::unscaledDeltaTime()); });
    }
    world_->AddPhaseHook(platform::FramePhase::Tweens,
                         [] { platform::TweenManager::Current().Update(platform::Time::deltaTime()); });
    platform::Audio::Install(*world_);
}

GameWorld::~GameWorld() {
    // Timers first, so no tick reaches a half-torn world; then the scene, then the static state.
    Timer::ReleaseAll();
    platform::TimerService::ResetCurrent();
    virtualTimers_ = nullptr;
    platform::TweenManager::Current().Reset();
    world_.reset();
    SingletonRegistry::DestroyAll();
    LocalizationManager::Reset();
    Messenger::ClearAllDelegate();
    MyDebuger::ResetForTests();
    platform::Resources::ClearCache();
    platform::KeyValueStore::ResetShared();
    platform::Input::Reset();
    JoyStickInPutManager::ResetShared();
}

}  // namespace Framework
