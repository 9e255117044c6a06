// The game's sprite table.
#include "platform/ui/Sprite.h"

#include "platform/ui/UIState.h"

namespace platform {

void Sprites::Register(std::string name, const SpriteInfo& info) {
    UIState& state = CurrentUIState();
    state.sprites[std::move(name)] = info;
    ++state.spritesVersion;
}

const SpriteInfo* Sprites::Find(std::string_view name) {
    const UIState& state = CurrentUIState();
    auto it = state.sprites.find(name);
    return it != state.sprites.end() ? &it->second : nullptr;
}

void Sprites::Clear() {
    UIState& state = CurrentUIState();
    state.sprites.clear();
    ++state.spritesVersion;
}

}  // namespace platform
