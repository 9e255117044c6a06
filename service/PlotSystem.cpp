// The plots' stored part.
#include "service/PlotSystem.h"

namespace {
constexpr std::int32_t kPlotInitialCount = 1;
constexpr std::int32_t kPlotAllCount = 5;
}  // namespace

PlotSystem::PlotSystem() : plotPart_(std::make_unique<PlotPart>(kPlotTag, kPlotInitialCount, kPlotAllCount)) {
    plotPart_->RefuseIdsPastCount();
    plotPart_->InitPart();
}

void PlotSystem::SaveData() { plotPart_->SaveData(); }
