// What the tutorial's steps put into the bar and take away again: arrows, forced camera moves, guests and wines
// made for a step. The bar sits above the guide, so the bar supplies this and the guide only says which step
// shows or finishes.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/core/Math.h"

class GuideStage {
public:
    virtual ~GuideStage() = default;
    // The markers of a step that became Underway (or is restored at start).
    virtual void Show(std::string_view step) = 0;
    // Takes the step's markers away; a step that showed none, or whose markers are gone, takes nothing.
    virtual void Clear(std::string_view step) = 0;
    // Where the step's markers stand (its arrows over what the step is about), at most out.size() of them, for
    // the HUD to show the way to those out of view; the count written. A stage without markers has none.
    virtual std::size_t TargetsOf(std::string_view, std::span<platform::Vector3>) const { return 0; }
};
