// The UI's per-game engine state: the sprite table, the font table and the world's UI system. Internal to the
// UI sources.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/core/EngineContext.h"
#include "platform/ui/Font.h"
#include "platform/ui/Sprite.h"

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

    // Non-zero while a read-only pass over many rectangles runs (a hit test, a dump): each rectangle checks its
    // inputs once per pass instead of once per ask, since nothing can change meanwhile.
    std::uint64_t readPass = 0;
    std::uint64_t readPasses = 0;
};

inline UIState& CurrentUIState() { return EngineContext::Current().ui(); }

// Marks a read-only pass for its scope.
class UIReadPass {
public:
    UIReadPass() : state_(CurrentUIState()), previous_(state_.readPass) { state_.readPass = ++state_.readPasses; }
    ~UIReadPass() { state_.readPass = previous_; }
    UIReadPass(const UIReadPass&) = delete;
    UIReadPass& operator=(const UIReadPass&) = delete;

private:
    UIState& state_;
    std::uint64_t previous_;
};

}  // namespace platform
