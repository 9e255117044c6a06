// The wall clock turned into fixed simulation steps: whatever the display's rate, the game steps 1/60 s at a time,
// as many steps as the wall time owes, never more than a cap in one display frame.
#pragma once

#include <algorithm>

namespace platform::sdl {

class StepClock {
public:
    // `step` seconds a step; at most `maxSteps` in one Advance, a longer backlog (a stall) is dropped.
    StepClock(double step, int maxSteps) : step_(step), maxSteps_(maxSteps) {}

    // `elapsed` wall seconds have passed since the last call: the steps due now.
    int Advance(double elapsed);
    // Forgets what is owed (the time spent minimised is not the game's).
    void Reset() { owed_ = 0; }
    // The next Advance takes a step however little time passed: a run's first frame has nothing to wait for, so it
    // is drawn at once instead of a step later. The steps after it keep their pace from there.
    void OweOneStep() { owed_ = std::max(owed_, step_); }
    // Wall seconds until the next step is due.
    double untilNext() const { return owed_ >= step_ ? 0.0 : step_ - owed_; }
    double owed() const { return owed_; }

private:
    double step_;
    int maxSteps_;
    double owed_ = 0;
};

}  // namespace platform::sdl
