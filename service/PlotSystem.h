// The plots' stored part: the bar's decor areas, the first unlocked from the start.
#pragma once

#include <memory>

#include "bar/UnlockPart.h"

class PlotSystem {
public:
    static constexpr const char* kPlotTag = "PLOT";
    // Builds and loads the part: the first plot unlocked, 5 in all.
    PlotSystem();
    PlotPart& plotPart() { return *plotPart_; }
    void SaveData();

private:
    std::unique_ptr<PlotPart> plotPart_;
};
