// What the tutorial's steps put into the bar and take away again: arrows, forced camera moves, guests and wines
// made for a step. The bar sits above the guide, so the bar supplies this and the guide only says which step
// shows or finishes.
#pragma once

#include <string_view>

class GuideStage {
public:
    virtual ~GuideStage() = default;
    // The markers of a step that became Underway (or is restored at start).
    virtual void Show(std::string_view step) = 0;
    // Takes the step's markers away; a step that showed none, or whose markers are gone, takes nothing.
    virtual void Clear(std::string_view step) = 0;
};
