// The dance floor's stored part.
#include "service/DanceSystem.h"

namespace {
constexpr std::int32_t kDanceInitialSeats = 0;
constexpr std::int32_t kDanceAllSeats = 50;
}  // namespace

DanceSystem::DanceSystem(std::int32_t sceneSeats)
    : seatPart_(std::make_unique<SeatPart>(kDanceSeatTag, kDanceInitialSeats, kDanceAllSeats)) {
    seatPart_->RefuseIdsPast(sceneSeats);
    seatPart_->InitPart();
}

void DanceSystem::SaveData() { seatPart_->SaveData(); }
