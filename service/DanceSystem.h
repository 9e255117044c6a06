// The dance floor's stored part: which dance seats exist, are unlocked, free or busy.
#pragma once

#include <memory>

#include "bar/UnlockPart.h"

class DanceSystem {
public:
    static constexpr const char* kDanceSeatTag = "DANCE_SEAT";
    // Builds and loads the part: no dance seat unlocked at first, 50 in all.
    // `sceneSeats`: the dance seats the bar's scene holds; stored ids up to them (and at least the part's own count)
    // are the bar's.
    explicit DanceSystem(std::int32_t sceneSeats = 0);
    SeatPart& seatPart() { return *seatPart_; }
    void SaveData();

private:
    std::unique_ptr<SeatPart> seatPart_;
};
