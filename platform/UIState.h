// The UI's per-game engine state: the sprite table, the font table and the world's UI system. Internal to the
// UI sources.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/EngineContext.h"
#include "platform/Font.h"
#include "platform/Sprite.h"

namespace platform {

class UISystem;
class World;

struct UIState {
    std::map<std::string, SpriteInfo, std::less<>> sprites;
    std::uint64_t spritesVersion = 0;

    std::string defaultFontPath = Font::kDefaultPath;
    std::shared_ptr<void> fontLibrary;  // FreeType's library, kept by each loaded face too
    std::map<std::string, std::unique_ptr<Font>, std::less<>> fonts;
    std::set<std::string, std::less<>> missingFontsWarned;
    std::shared_ptr<void> textScratch;  // the text layout's reused buffers

    World* world = nullptr;
    std::weak_ptr<UISystem> system;
};

inline UIState& CurrentUIState() { return EngineContext::Current().ui(); }

}  // namespace platform
