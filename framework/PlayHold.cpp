// The hold of the bar under a menu.
#include "framework/PlayHold.h"

#include "framework/GameContext.h"
#include "platform/scene/Time.h"

namespace Framework {

void PlayHold::Hold() {
    if (held_) return;
    held_ = true;
    keptScale_ = platform::Time::timeScale();
    platform::Time::SetTimeScale(0);
}

void PlayHold::Release() {
    if (!held_) return;
    held_ = false;
    platform::Time::SetTimeScale(keptScale_);
}

bool PlayHold::IsHeld() {
    const GameContext* game = GameContext::CurrentOrNull();
    const PlayHold* hold = game != nullptr ? game->singletons().Find<PlayHold>() : nullptr;
    return hold != nullptr && hold->held();
}

}  // namespace Framework
