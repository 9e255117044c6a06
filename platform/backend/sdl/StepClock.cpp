#include "platform/backend/sdl/StepClock.h"

#include <algorithm>

namespace platform::sdl {

int StepClock::Advance(double elapsed) {
    owed_ += std::max(0.0, elapsed);
    // A hair of slack: a display frame of exactly one step, measured a nanosecond short, still steps.
    constexpr double kSlack = 1e-7;
    int steps = 0;
    while (owed_ + kSlack >= step_ && steps < maxSteps_) {
        owed_ = std::max(0.0, owed_ - step_);
        ++steps;
    }
    // After a stall the game runs on from now, a little behind the clock, rather than racing to catch up.
    if (steps == maxSteps_) owed_ = std::min(owed_, step_ * 0.5);
    return steps;
}

}  // namespace platform::sdl
