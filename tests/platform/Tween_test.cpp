// Tests of the tween engine: eases, timing, loops, control, targets, sequences and re-entrant callbacks.
#include "platform/core/Tween.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/EngineContext.h"
#include "platform/core/Log.h"

namespace platform {
namespace {

// ---- Eases -----------------------------------------------------------------------------------

struct EaseCase {
    Ease ease;
    float t;
    float expected;
};

class TweenEaseValues : public ::testing::TestWithParam<EaseCase> {};

// The expected values are decimals rounded to about eight digits, so an exact comparison would
// fail on the last bits of a float; the tolerance is 1e-6.
TEST_P(TweenEaseValues, MatchThePennerEquations) {
    const EaseCase& c = GetParam();
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-6f);
}

// Expected values worked out by hand from the Penner equations (overshoot s = 1.70158).
INSTANTIATE_TEST_SUITE_P(
    Table, TweenEaseValues,
    ::testing::Values(EaseCase{Ease::Linear, 0.25f, 0.25f}, EaseCase{Ease::Linear, 0.5f, 0.5f},
                      EaseCase{Ease::InQuad, 0.25f, 0.0625f}, EaseCase{Ease::InQuad, 0.5f, 0.25f},
                      EaseCase{Ease::OutQuad, 0.25f, 0.4375f}, EaseCase{Ease::OutQuad, 0.5f, 0.75f},
                      EaseCase{Ease::InOutQuad, 0.25f, 0.125f}, EaseCase{Ease::InOutQuad, 0.5f, 0.5f},
                      EaseCase{Ease::InOutQuad, 0.75f, 0.875f}, EaseCase{Ease::InCubic, 0.5f, 0.125f},
                      EaseCase{Ease::OutCubic, 0.5f, 0.875f}, EaseCase{Ease::InOutCubic, 0.25f, 0.0625f},
                      EaseCase{Ease::InQuart, 0.25f, 0.00390625f}, EaseCase{Ease::InQuart, 0.5f, 0.0625f},
                      EaseCase{Ease::OutQuart, 0.25f, 0.68359375f}, EaseCase{Ease::OutQuart, 0.5f, 0.9375f},
                      EaseCase{Ease::InOutQuart, 0.25f, 0.03125f}, EaseCase{Ease::InOutQuart, 0.75f, 0.96875f},
                      EaseCase{Ease::InSine, 0.5f, 0.29289322f}, EaseCase{Ease::OutSine, 0.25f, 0.38268343f},
                      EaseCase{Ease::InOutSine, 0.25f, 0.14644661f}, EaseCase{Ease::InBack, 0.25f, -0.06413656f},
                      EaseCase{Ease::InBack, 0.5f, -0.0876975f}, EaseCase{Ease::OutBack, 0.25f, 0.81740969f},
                      EaseCase{Ease::OutBack, 0.5f, 1.0876975f}, EaseCase{Ease::InOutBack, 0.25f, -0.09968184f},
                      EaseCase{Ease::InOutBack, 0.75f, 1.09968184f},
                      // Outside [0, 1] the time is clamped.
                      EaseCase{Ease::OutQuad, -1.0f, 0.0f}, EaseCase{Ease::OutBack, 2.0f, 1.0f}));

// The curves are listed by hand, so an ease added to the enum is only covered once it is added
// here too.
TEST(TweenEaseEnds, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (const Ease ease : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic, Ease::OutCubic,
                            Ease::InOutCubic, Ease::InQuart, Ease::OutQuart, Ease::InOutQuart, Ease::InSine,
                            Ease::OutSine, Ease::InOutSine, Ease::InBack, Ease::OutBack, Ease::InOutBack}) {
        // The checks share one line for all curves, so the trace is what tells which ease failed.
        SCOPED_TRACE(static_cast<int>(ease));
        EXPECT_NEAR(Evaluate(ease, 0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(Evaluate(ease, 1.0f), 1.0f, 1e-6f);
    }
}

// ---- Tweens ----------------------------------------------------------------------------------

// A manager of the test's own, and a float that tweens read and write.
class TweenTest : public ::testing::Test {
protected:
    // The getter and setter go through the fixture, so the tween sees whatever value holds at the
    // moment it reads its start, not at the moment it is made. No ease is set here: a test that
    // expects linear numbers has to call SetEase itself.
    Tween FloatTo(float end, float duration) {
        return tweens.To([this] { return value; }, [this](float v) { value = v; }, end, duration);
    }
    // Steps are counted by adding floats, so dt should be exact in binary. The tests pass 0.25 and
    // 0.5, which give exact counts: 10.25 s by 0.25 is 41 updates. A step such as 0.1 could run
    // one update more or less than expected.
    void Run(float seconds, float dt) {
        for (float t = 0; t < seconds; t += dt) tweens.Update(dt);
    }

    TweenManager tweens;
    float value = 0;
};

TEST_F(TweenTest, WaitsOutItsDelayReadsTheStartThenLandsExactlyOnTheEnd) {
    int completions = 0;
    Tween tween = FloatTo(10.0f, 2.0f).SetDelay(1.0f).OnComplete([&] { ++completions; });
    tweens.Update(0.5f);
    EXPECT_EQ(value, 0.0f);
    value = 5.0f;  // changed during the delay: the start is read when the delay is over
    // This step uses up the rest of the delay exactly, so the tween begins with no time of its own
    // played: it reads 5 as its start and writes 5 back.
    tweens.Update(0.5f);
    EXPECT_EQ(value, 5.0f);
    tweens.Update(0.5f);  // a quarter of the way, default OutQuad: 5 + 5 x 0.4375
    EXPECT_FLOAT_EQ(value, 7.1875f);
    // Elapsed leaves the delay out: 1.5 s have passed since the tween was made, but only 0.5 s of
    // its 2 s have played.
    EXPECT_FLOAT_EQ(tween.Elapsed(), 0.5f);
    tweens.Update(1.0f);
    EXPECT_EQ(completions, 0);
    tweens.Update(0.5f);
    // The comparison is exact on purpose: the last step must give the end value itself, not an
    // interpolation that rounds close to it.
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tween.IsActive());
    // One more update after the end shows that OnComplete does not run again and that the finished
    // tween no longer counts as active.
    tweens.Update(0.5f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenTest, AFrameThatOvershootsStillLandsOnTheEndValue) {
    int completions = 0;
    FloatTo(4.0f, 1.0f).SetEase(Ease::OutBack).OnComplete([&] { ++completions; });
    tweens.Update(0.7f);
    // At t = 0.7 the curve gives 1 - 2.70158 x 0.027 + 1.70158 x 0.09, about 1.08, so the value is
    // near 4.32. The next frame reaches 1.4 s and must come back to 4 rather than follow the curve
    // further.
    EXPECT_GT(value, 4.0f);  // OutBack passes the end on its way
    tweens.Update(0.7f);
    EXPECT_EQ(value, 4.0f);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, ZeroDurationJumpsToTheEndOnTheFirstUpdate) {
    int completions = 0;
    FloatTo(3.0f, 0.0f).OnComplete([&] { ++completions; });
    // Making a tween does not call the setter, even with no duration to wait for; the jump needs
    // an Update.
    EXPECT_EQ(value, 0.0f);
    tweens.Update(0.016f);
    EXPECT_EQ(value, 3.0f);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, NegativeTimeStepsDoNotMoveTweens) {
    FloatTo(1.0f, 1.0f).SetEase(Ease::Linear);
    tweens.Update(0.5f);
    tweens.Update(-0.25f);
    // Had the step of -0.25 been applied, the value would have gone back to 0.25.
    EXPECT_FLOAT_EQ(value, 0.5f);
}

TEST_F(TweenTest, RestartLoopsReplayFromTheStartValue) {
    int completions = 0;
    Tween tween = FloatTo(1.0f, 1.0f).SetEase(Ease::Linear).SetLoops(3).OnComplete([&] { ++completions; });
    tweens.Update(0.5f);
    EXPECT_FLOAT_EQ(value, 0.5f);
    // The total is now 1.5 s: one loop is finished and the remaining 0.5 s is played into the
    // second, so the value is the same as before while the loop count has moved on.
    tweens.Update(1.0f);
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_EQ(tween.CompletedLoops(), 1);
    tweens.Update(1.0f);
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_EQ(tween.CompletedLoops(), 2);
    EXPECT_EQ(completions, 0);
    tweens.Update(0.5f);
    EXPECT_EQ(value, 1.0f);
    // OnComplete belongs to the whole run of three loops. The ends of the first two loops did not
    // call it.
    EXPECT_EQ(completions, 1);
}

struct LoopStepCase {
    float dt;
    // This is 3 s divided by dt and rounded up: 0.75 gives 4 frames exactly, while 5.0 gives 1
    // because a single frame has to play all three loops.
    int framesToComplete;
};

// TweenTest is a plain fixture, so the parameter comes in through WithParamInterface rather than
// TestWithParam.
class TweenLoopCarry : public TweenTest, public ::testing::WithParamInterface<LoopStepCase> {};

// 3 loops of 1 s end after 3 s whatever the frame length: the rest of a frame carries on.
TEST_P(TweenLoopCarry, ThreeLoopsOfOneSecondCompleteAfterThreeSeconds) {
    const LoopStepCase& c = GetParam();
    int completions = 0;
    int frame = 0;
    int completedAt = -1;
    FloatTo(1.0f, 1.0f).SetEase(Ease::Linear).SetLoops(3).OnComplete([&] {
        ++completions;
        completedAt = frame;
    });
    // The loop counts in the variable that the callback captured by reference, which is how the
    // callback knows the current frame. The three extra frames would show a second completion or a
    // value that moves on after the end.
    for (frame = 1; frame <= c.framesToComplete + 3; ++frame) tweens.Update(c.dt);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(completedAt, c.framesToComplete);
    EXPECT_EQ(value, 1.0f);
}

// 0.1 and 1/60 have no exact float form, so their sums can drift slightly from 3 s. Those rows
// check that the drift does not shift the completion to a neighbouring frame.
INSTANTIATE_TEST_SUITE_P(Steps, TweenLoopCarry,
                         ::testing::Values(LoopStepCase{0.25f, 12}, LoopStepCase{0.75f, 4}, LoopStepCase{0.1f, 30},
                                           LoopStepCase{1.0f / 60.0f, 180}, LoopStepCase{1.5f, 2},
                                           LoopStepCase{5.0f, 1}));

TEST_F(TweenTest, CarriedTimeLandsInsideTheNextLoop) {
    FloatTo(1.0f, 1.0f).SetEase(Ease::Linear).SetLoops(3);
    // The totals are 0.75, 1.5, 2.25 and 3.0 s, which leave 0.75, 0.5 and 0.25 s inside loops one,
    // two and three. The last total falls on the end of the final loop, so it gives the end value
    // and not the 0 of a fourth loop.
    const float expected[] = {0.75f, 0.5f, 0.25f, 1.0f};
    for (const float e : expected) {
        tweens.Update(0.75f);
        EXPECT_FLOAT_EQ(value, e);
    }
}

TEST_F(TweenTest, YoyoLoopsPlayEveryOtherLoopBackwards) {
    int completions = 0;
    FloatTo(1.0f, 1.0f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo).OnComplete([&] { ++completions; });
    tweens.Update(0.75f);
    EXPECT_FLOAT_EQ(value, 0.75f);
    tweens.Update(0.5f);
    EXPECT_FLOAT_EQ(value, 0.75f);  // 0.25 s into the way back
    tweens.Update(0.5f);
    EXPECT_FLOAT_EQ(value, 0.25f);
    tweens.Update(0.5f);
    // The total is 2.25 s, past both loops. With an even number of yoyo loops the last one runs
    // backwards, so the tween completes on its start value, not on its end value.
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, ForeverLoopsNeverCompleteUntilToldTo) {
    int completions = 0;
    Tween tween = FloatTo(2.0f, 1.0f).SetEase(Ease::Linear).SetLoops(-1).OnComplete([&] { ++completions; });
    Run(10.25f, 0.25f);
    // 10.25 s is ten whole loops and a quarter of the next, and a quarter of the way from 0 to 2
    // is 0.5.
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_TRUE(tween.IsPlaying());
    EXPECT_EQ(tween.Loops(), -1);
    // Complete has no last loop to jump to here, yet it still writes the end value, runs
    // OnComplete once and lets the tween be removed.
    tween.Complete();
    EXPECT_EQ(value, 2.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tween.IsActive());
}

TEST_F(TweenTest, PauseHoldsTheValueAndPlayGoesOn) {
    Tween tween = FloatTo(1.0f, 1.0f).SetEase(Ease::Linear);
    tweens.Update(0.25f);
    tween.Pause();
    EXPECT_FALSE(tween.IsPlaying());
    EXPECT_TRUE(tween.IsActive());
    tweens.Update(0.5f);
    EXPECT_FLOAT_EQ(value, 0.25f);
    tween.Play();
    EXPECT_TRUE(tween.IsPlaying());
    tweens.Update(0.5f);
    // The 0.5 s that passed during the pause is not made up afterwards: 0.25 + 0.5 gives 0.75,
    // where counting the pause would have finished the tween.
    EXPECT_FLOAT_EQ(value, 0.75f);
}

TEST_F(TweenTest, RestartGoesBackToTheStartAndWaitsOutTheDelayAgain) {
    Tween tween = FloatTo(1.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
    tweens.Update(1.0f);
    EXPECT_FLOAT_EQ(value, 0.5f);
    tween.Pause();
    tween.Restart();
    EXPECT_EQ(value, 0.0f);  // the start value shows at once
    // Restart also lifts the pause set just before it, so no call to Play is needed.
    EXPECT_TRUE(tween.IsPlaying());
    tweens.Update(0.5f);
    EXPECT_EQ(value, 0.0f);
    tweens.Update(0.25f);
    EXPECT_FLOAT_EQ(value, 0.25f);
}

TEST_F(TweenTest, APausedKeptPulseOnlyMovesOnceRestarted) {
    // Made paused, kept after completion, looping forever: a pulse switched on and off.
    Tween pulse = FloatTo(1.1f, 0.2f).SetEase(Ease::Linear).SetLoops(-1).SetAutoKill(false).Pause();
    // The tween has not read its start yet, because it was made paused. The first Restart reads
    // this 1.0; a start taken at creation would have been 0, and half way to 1.1 would then give
    // 0.55 instead of 1.05.
    value = 1.0f;
    tweens.Update(0.1f);
    EXPECT_EQ(value, 1.0f);
    pulse.Restart();
    tweens.Update(0.1f);
    EXPECT_FLOAT_EQ(value, 1.05f);
    // 0.2 s is one full loop, so the pulse comes back to the same point of its range.
    tweens.Update(0.2f);
    EXPECT_FLOAT_EQ(value, 1.05f);
    pulse.Pause();
    value = 1.0f;
    tweens.Update(0.3f);
    EXPECT_EQ(value, 1.0f);
    pulse.Restart();  // back to the start value read the first time
    EXPECT_EQ(value, 1.0f);
}

TEST_F(TweenTest, WithoutAutoKillACompletedTweenStaysAndCanReplay) {
    int completions = 0;
    Tween tween = FloatTo(1.0f, 1.0f).SetEase(Ease::Linear).SetAutoKill(false).OnComplete([&] { ++completions; });
    // The three updates end at 0.5, 1.0 and 1.5 s. The tween completes in the second one, and the
    // third leaves it alone, so the count stays at 1.
    Run(1.5f, 0.5f);
    EXPECT_TRUE(tween.IsActive());
    // A kept tween can be active and complete at once: IsActive says the handle still refers to
    // it, IsPlaying that updates still move it.
    EXPECT_TRUE(tween.IsComplete());
    EXPECT_FALSE(tween.IsPlaying());
    EXPECT_EQ(completions, 1);
    tween.Restart();
    EXPECT_FALSE(tween.IsComplete());
    tweens.Update(0.5f);
    EXPECT_FLOAT_EQ(value, 0.5f);
    tweens.Update(0.5f);
    // Restart cleared the completed state, so reaching the end again runs OnComplete a second
    // time.
    EXPECT_EQ(completions, 2);
}

TEST_F(TweenTest, KillStopsWhereItIsAndKillWithCompleteJumpsToTheEnd) {
    struct Case {
        bool complete;
        float expectedValue;
        int expectedCompletions;
    };
    for (const Case c : {Case{false, 0.5f, 0}, Case{true, 1.0f, 1}}) {
        SCOPED_TRACE(c.complete);
        value = 0;
        // The callback holds a reference to this variable, which dies with each pass of the loop
        // while the manager lives on. The tween must therefore be gone by the end of the pass,
        // which the ActiveCount check confirms.
        int completions = 0;
        Tween tween = FloatTo(1.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
        tweens.Update(0.5f);
        // Half way through, a plain Kill leaves 0.5 in place and does not run OnComplete. With
        // true, the end value is written and OnComplete runs once before the tween is gone.
        tween.Kill(c.complete);
        EXPECT_FLOAT_EQ(value, c.expectedValue);
        EXPECT_EQ(completions, c.expectedCompletions);
        EXPECT_FALSE(tween.IsActive());
        tweens.Update(0.5f);
        EXPECT_FLOAT_EQ(value, c.expectedValue);
        EXPECT_EQ(completions, c.expectedCompletions);
        EXPECT_EQ(tweens.ActiveCount(), 0);
    }
}

// The callbacks keep their captures inside the pooled slot: a finished tween must let them go, and the next tween
// in that slot must play with its own.
TEST_F(TweenTest, AFinishedTweenLetsGoOfItsCapturesAndItsSlotPlaysTheNextOneAfresh) {
    auto life = std::make_shared<int>(0);
    int completions = 0;
    Tween first = tweens.To([this, life] { return value; }, [this, life](float v) { value = v; }, 1.0f, 1.0f)
                      .SetEase(Ease::Linear)
                      .OnComplete([life, &completions] { ++completions; })
                      .OnUpdate([life] {});
    // The five owners are the local variable and one copy in each of the four callbacks: getter,
    // setter, OnComplete and OnUpdate. A stray copy left behind while the callbacks were being
    // stored would raise the count.
    EXPECT_EQ(life.use_count(), 5);
    Run(1.0f, 0.25f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(first.IsActive());
    // Only the local owner is left, although the handle still exists. Holding a dead handle does
    // not keep the captures alive.
    EXPECT_EQ(life.use_count(), 1);

    float other = 0;
    int otherCompletions = 0;
    // This tween has its own setter and OnComplete and a given start, so the first tween's value
    // and counter must stay as they are. It runs from 2 to 4 over 2 s, which makes 3 after one
    // second.
    Tween second = tweens.FromTo([&other](float v) { other = v; }, 2.0f, 4.0f, 2.0f)
                       .SetEase(Ease::Linear)
                       .OnComplete([&otherCompletions] { ++otherCompletions; });
    tweens.Update(1.0f);
    EXPECT_FLOAT_EQ(other, 3.0f);
    EXPECT_EQ(value, 1.0f);  // the first tween's setter is gone with it
    tweens.Update(1.0f);
    EXPECT_FLOAT_EQ(other, 4.0f);
    EXPECT_EQ(otherCompletions, 1);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(second.IsActive());
}

TEST_F(TweenTest, DeadAndEmptyHandlesDoNothing) {
    Tween empty;
    EXPECT_FALSE(empty.IsActive());
    EXPECT_FALSE(empty.IsPlaying());
    // The control calls return a handle even when there is no tween behind it, so a chain can be
    // written without checking first.
    empty.Pause().Restart().Kill();
    EXPECT_EQ(empty.Duration(), 0.0f);

    Tween old = FloatTo(1.0f, 1.0f);
    old.Kill();
    // The freed slot goes to the next tween; the old handle must not reach it.
    float other = 0;
    Tween fresh = tweens.FromTo([&](float v) { other = v; }, 0.0f, 1.0f, 1.0f).SetEase(Ease::Linear);
    // If these calls got through to the new tween, it would be paused or delayed and stay at 0;
    // the Kill below would put it at 1. The 0.5 at the end rules out both.
    old.Pause().SetDelay(5.0f);
    old.Kill(true);
    EXPECT_FALSE(old.IsActive());
    // A handle must tell apart two tweens that use the same slot one after the other, so comparing
    // slots alone would not be enough.
    EXPECT_NE(old, fresh);
    tweens.Update(0.5f);
    EXPECT_FLOAT_EQ(other, 0.5f);
    EXPECT_TRUE(fresh.IsPlaying());
}

TEST_F(TweenTest, VectorQuaternionAndColorTweensInterpolateTheirOwnWay) {
    // Left at its default, which has to be zero for the expected half-way values of 2 and -1.
    Vector2 v2;
    Vector3 v3{1, 2, 3};
    Quaternion q = Quaternion::Identity();
    Color color = Color::Black();
    tweens.To([&] { return v2; }, [&](Vector2 v) { v2 = v; }, Vector2{4, -2}, 1.0f).SetEase(Ease::Linear);
    tweens.To([&] { return v3; }, [&](Vector3 v) { v3 = v; }, Vector3{3, 2, -1}, 1.0f).SetEase(Ease::Linear);
    tweens.To([&] { return q; }, [&](Quaternion v) { q = v; }, Quaternion::Euler(0, 90, 0), 1.0f)
        .SetEase(Ease::Linear);
    tweens.To([&] { return color; }, [&](Color c) { color = c; }, Color::White(), 1.0f).SetEase(Ease::Linear);
    tweens.Update(0.5f);
    EXPECT_FLOAT_EQ(v2.x, 2.0f);
    EXPECT_FLOAT_EQ(v2.y, -1.0f);
    EXPECT_FLOAT_EQ(v3.x, 2.0f);
    EXPECT_FLOAT_EQ(v3.y, 2.0f);
    EXPECT_FLOAT_EQ(v3.z, 1.0f);
    // The rotation is followed by angle, so half of the turn is 45 degrees. The angle alone would
    // accept a turn about any axis; the check of the Euler y angle ties it to the right one.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), q), 45.0f, 0.01f);
    EXPECT_NEAR(q.EulerAngles().y, 45.0f, 0.01f);
    EXPECT_FLOAT_EQ(color.r, 0.5f);
    // Black and white are both opaque here, so alpha has to stay at 1 while the other channels
    // move.
    EXPECT_FLOAT_EQ(color.a, 1.0f);
    tweens.Update(0.5f);
    EXPECT_EQ(v3, (Vector3{3, 2, -1}));
    EXPECT_EQ(color, Color::White());
    EXPECT_NEAR(q.EulerAngles().y, 90.0f, 0.01f);
}

TEST_F(TweenTest, FromToStartsFromTheGivenValue) {
    // The y of 1 differs from the start of 0 passed to FromTo. A tween that read the current value
    // would go from 1 to 1 and never show the 0.5.
    Vector3 scale{1, 1, 1};
    tweens.FromTo([&](Vector3 v) { scale = v; }, Vector3{1, 0, 1}, Vector3{1, 1, 1}, 0.5f).SetEase(Ease::Linear);
    tweens.Update(0.25f);
    EXPECT_EQ(scale, (Vector3{1, 0.5f, 1}));
}

TEST_F(TweenTest, OnUpdateRunsAfterEachStepButNotDuringTheDelay) {
    std::vector<float> seen;
    FloatTo(1.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f).OnUpdate([&] { seen.push_back(value); });
    Run(1.0f, 0.5f);
    // The first update only finishes the delay, but it already counts as a step at time zero, so
    // OnUpdate sees the start value 0. The second sees 0.5.
    EXPECT_EQ(seen, (std::vector<float>{0.0f, 0.5f}));
    tweens.Update(0.5f);
    EXPECT_EQ(seen.back(), 1.0f);
}

// ---- Targets and bulk control ------------------------------------------------------------------

TEST_F(TweenTest, TweensAreFoundPausedAndKilledByTarget) {
    // Only the addresses of these two variables matter: they serve as keys to group tweens, and
    // their values are not used.
    int door = 0;
    int seat = 0;
    int completions = 0;
    float other = 0;
    for (int i = 0; i < 3; ++i) FloatTo(1.0f, 1.0f).SetTarget(&door).OnComplete([&] { ++completions; });
    Tween seatTween =
        tweens.FromTo([&](float v) { other = v; }, 0.0f, 1.0f, 1.0f).SetEase(Ease::Linear).SetTarget(&seat);
    EXPECT_EQ(tweens.TweensByTarget(&door).size(), 3u);
    EXPECT_EQ(tweens.TweensByTarget(&seat), std::vector<Tween>{seatTween});
    // A null target finds nothing; it does not stand for all tweens. Kill below treats null the
    // same way and returns 0.
    EXPECT_TRUE(tweens.TweensByTarget(nullptr).empty());

    // The calls by target return how many tweens they acted on.
    EXPECT_EQ(tweens.Pause(&seat), 1);
    tweens.Update(0.5f);
    EXPECT_EQ(other, 0.0f);
    EXPECT_EQ(tweens.Play(&seat), 1);

    EXPECT_EQ(tweens.Kill(&door, true), 3);
    EXPECT_EQ(completions, 3);
    EXPECT_EQ(value, 1.0f);
    EXPECT_TRUE(tweens.TweensByTarget(&door).empty());
    EXPECT_EQ(tweens.Kill(&door), 0);
    EXPECT_EQ(tweens.Kill(nullptr), 0);
    tweens.Update(0.5f);
    // Only the second update counts for this tween, as it was paused during the first. It was also
    // untouched by the kill of the other target.
    EXPECT_FLOAT_EQ(other, 0.5f);
    EXPECT_EQ(tweens.ActiveCount(), 1);
}

TEST_F(TweenTest, PauseAllPlayAllKillAllAndReset) {
    Tween a = FloatTo(1.0f, 1.0f).SetEase(Ease::Linear);
    float other = 0;
    Tween b = tweens.FromTo([&](float v) { other = v; }, 0.0f, 1.0f, 1.0f).SetEase(Ease::Linear);
    tweens.PauseAll();
    tweens.Update(0.5f);
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(other, 0.0f);
    tweens.PlayAll();
    tweens.Update(0.5f);
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_EQ(tweens.KillAll(), 2);
    EXPECT_FALSE(a.IsActive());
    EXPECT_FALSE(b.IsActive());

    int completions = 0;
    Tween c = FloatTo(5.0f, 1.0f).OnComplete([&] { ++completions; });
    // Reset drops the tweens without completing them, so OnComplete does not run.
    tweens.Reset();
    EXPECT_FALSE(c.IsActive());
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

// ---- Sequences --------------------------------------------------------------------------------

class TweenSequenceTest : public TweenTest {
protected:
    // No test sets position before its first move, so the starts come from the vector's zero
    // default.
    Tween MoveTo(Vector3 end, float duration) {
        return tweens.To([this] { return position; }, [this](Vector3 v) { position = v; }, end, duration)
            .SetEase(Ease::Linear);
    }

    Vector3 position;
    float scale = 0;
};

TEST_F(TweenSequenceTest, MoveJoinIntervalCallbackAndMoveBackPlayInTurn) {
    int callbacks = 0;
    int completions = 0;
    float callbackAt = -1;
    float clock = 0;
    // The timeline is: move from 0 to 1 s, the joined scale from 0 to 0.5 s beside it, a gap until
    // 1.5 s, the callback at 1.5 s and the move back until 2.5 s. Join starts with the item
    // appended before it, and being shorter it adds nothing to the length.
    Sequence sequence = tweens.CreateSequence()
                            .Append(MoveTo({10, 0, 0}, 1.0f))
                            .Join(tweens.FromTo([this](float v) { scale = v; }, 0.0f, 1.0f, 0.5f)
                                      .SetEase(Ease::Linear))
                            .AppendInterval(0.5f)
                            .AppendCallback([&] {
                                ++callbacks;
                                callbackAt = clock;
                            })
                            .Append(MoveTo({0, 0, 0}, 1.0f))
                            .OnComplete([&] { ++completions; });
    EXPECT_FLOAT_EQ(sequence.Duration(), 2.5f);
    EXPECT_EQ(tweens.ActiveCount(), 1);  // the nested tweens belong to the sequence

    struct Frame {
        float time;
        float x;
        float scale;
        int callbacks;
    };
    const Frame frames[] = {{0.25f, 2.5f, 0.5f, 0}, {0.5f, 5.0f, 1.0f, 0}, {0.75f, 7.5f, 1.0f, 0},
                            {1.0f, 10.0f, 1.0f, 0}, {1.25f, 10.0f, 1.0f, 0}};
    for (const Frame& f : frames) {
        // The clock is moved on before Update, because the callback reads it while Update is
        // running.
        clock += 0.25f;
        tweens.Update(0.25f);
        SCOPED_TRACE(f.time);
        EXPECT_FLOAT_EQ(position.x, f.x);
        EXPECT_FLOAT_EQ(scale, f.scale);
        EXPECT_EQ(callbacks, f.callbacks);
    }
    // The last move reads its start when it begins, at 1.5 s.
    position.x = 20.0f;
    clock += 0.25f;
    tweens.Update(0.25f);
    // The callback and the start of the last move share the time 1.5 s. Both are handled in this
    // frame; the move has played no time yet, so it shows the start of 20 it has just read.
    EXPECT_EQ(callbacks, 1);
    EXPECT_FLOAT_EQ(callbackAt, 1.5f);
    EXPECT_FLOAT_EQ(position.x, 20.0f);
    tweens.Update(0.5f);
    // Half way from 20 back to 0. A start remembered from building the sequence, or the 10 where
    // the first move ended, would give another number.
    EXPECT_FLOAT_EQ(position.x, 10.0f);
    EXPECT_EQ(completions, 0);
    tweens.Update(0.5f);
    EXPECT_EQ(position.x, 0.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(callbacks, 1);
    EXPECT_FALSE(sequence.IsActive());
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenSequenceTest, AnIntervalThenACallbackIsADelayedCall) {
    int calls = 0;
    tweens.CreateSequence().AppendInterval(0.5f).AppendCallback([&] { ++calls; });
    tweens.Update(0.25f);
    EXPECT_EQ(calls, 0);
    // The callback sits on the very end of the timeline. It must still run in the frame that
    // reaches that end, before the sequence is removed.
    tweens.Update(0.25f);
    EXPECT_EQ(calls, 1);
    tweens.Update(0.25f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenSequenceTest, TheSequenceEaseBendsTheWholeTimeline) {
    tweens.CreateSequence().Append(MoveTo({1, 0, 0}, 1.0f)).SetEase(Ease::InQuad);
    tweens.Update(0.5f);
    // The sequence ease turns 0.5 of the time into 0.25 of the timeline, and the linear move
    // inside simply shows that 0.25.
    EXPECT_FLOAT_EQ(position.x, 0.25f);
}

TEST_F(TweenSequenceTest, InsertAndDelaysPlaceItemsOnTheTimeline) {
    std::vector<float> calls;
    float clock = 0;
    // The appended move takes 0.5 s of delay and 1 s of motion, so it ends at 1.5 s; the inserted
    // tween runs from 2 to 3 s and sets the length. The callback is added last but comes first, so
    // items must play by their time and not by the order they were added.
    Sequence sequence = tweens.CreateSequence()
                            .Append(MoveTo({1, 0, 0}, 1.0f).SetDelay(0.5f))
                            .Insert(2.0f, tweens.FromTo([this](float v) { scale = v; }, 0.0f, 1.0f, 1.0f)
                                              .SetEase(Ease::Linear))
                            .InsertCallback(0.25f, [&] { calls.push_back(clock); });
    EXPECT_FLOAT_EQ(sequence.Duration(), 3.0f);
    clock = 0.25f;
    tweens.Update(0.25f);
    EXPECT_EQ(calls, std::vector<float>{0.25f});
    tweens.Update(0.75f);
    EXPECT_FLOAT_EQ(position.x, 0.5f);
    EXPECT_EQ(scale, 0.0f);
    // This frame goes from 1.0 to 2.5 s, over the end of the move at 1.5 s and the start of the
    // scale at 2.0 s. The move still has to land on its end although no frame stops there.
    tweens.Update(1.5f);
    EXPECT_EQ(position.x, 1.0f);
    EXPECT_FLOAT_EQ(scale, 0.5f);
}

TEST_F(TweenSequenceTest, LoopsRestartTheTimelineAndItsCallbacks) {
    int calls = 0;
    int completions = 0;
    tweens.CreateSequence()
        .Append(MoveTo({1, 0, 0}, 1.0f))
        .AppendCallback([&] { ++calls; })
        .SetLoops(2)
        .OnComplete([&] { ++completions; });
    tweens.Update(0.75f);
    EXPECT_FLOAT_EQ(position.x, 0.75f);
    tweens.Update(0.75f);
    // The frame goes from 0.75 to 1.5 s and crosses the loop boundary. The callback at the end of
    // the first loop has to run before the timeline wraps round.
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(position.x, 0.5f);  // back at the start value and half way again
    tweens.Update(0.75f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(position.x, 1.0f);
}

TEST_F(TweenSequenceTest, ANewLoopPutsEveryTweenOfTheTimelineBackToItsStart) {
    tweens.CreateSequence()
        .Append(MoveTo({1, 0, 0}, 1.0f))
        .Append(tweens.FromTo([this](float v) { scale = v; }, 0.0f, 1.0f, 1.0f).SetEase(Ease::Linear))
        .SetLoops(2);
    tweens.Update(1.75f);
    EXPECT_FLOAT_EQ(scale, 0.75f);
    tweens.Update(0.75f);  // half way through the first tween of the second loop
    EXPECT_FLOAT_EQ(position.x, 0.5f);
    // The second loop has not reached this tween yet, but its value is already back at 0. A new
    // loop rewinds the later items too, not just the one that plays first.
    EXPECT_EQ(scale, 0.0f);
}

TEST_F(TweenSequenceTest, PauseRestartAndKillActOnTheWholeSequence) {
    Tween move = MoveTo({1, 0, 0}, 1.0f);
    Sequence sequence = tweens.CreateSequence().Append(move);
    tweens.Update(0.25f);
    sequence.Pause();
    tweens.Update(0.5f);
    EXPECT_FLOAT_EQ(position.x, 0.25f);
    // The handle stays valid once its tween is in a sequence, and its playing state follows that
    // of the sequence.
    EXPECT_FALSE(move.IsPlaying());
    sequence.Restart();
    EXPECT_EQ(position.x, 0.0f);
    tweens.Update(0.5f);
    EXPECT_FLOAT_EQ(position.x, 0.5f);
    EXPECT_TRUE(move.IsPlaying());
    sequence.Kill();
    EXPECT_FALSE(move.IsActive());
    tweens.Update(0.5f);
    EXPECT_FLOAT_EQ(position.x, 0.5f);
}

TEST_F(TweenSequenceTest, ANestedTweenIgnoresItsOwnControlsAndTheManager) {
    std::vector<std::string> warnings;
    // The listener writes to the local list by reference, so it has to be removed before the test
    // returns.
    const Log::ListenerId listener =
        Log::AddListener([&](const std::string& message, const std::string&, LogLevel level) {
            if (level == LogLevel::Warning) warnings.push_back(message);
        });
    Log::SetEcho(false);
    Tween move = MoveTo({1, 0, 0}, 1.0f).SetTarget(&position);
    Sequence sequence = tweens.CreateSequence().Append(move);
    // Each refused call logs one warning and changes nothing, hence the two warnings below.
    move.Kill();
    move.Pause();
    EXPECT_TRUE(move.IsActive());
    EXPECT_EQ(warnings.size(), 2u);
    EXPECT_EQ(tweens.Kill(&position), 0);  // found through its sequence only
    sequence.Pause();
    tweens.Update(0.5f);
    EXPECT_EQ(position.x, 0.0f);  // the manager does not drive it on its own
    sequence.Play();
    tweens.Update(0.5f);
    EXPECT_FLOAT_EQ(position.x, 0.5f);
    // Once playing, a sequence keeps its shape.
    sequence.AppendInterval(3.0f);
    sequence.Append(MoveTo({5, 0, 0}, 1.0f).SetTarget(&scale));
    // Both late additions were refused: the length is still the single second of the move, and
    // each refusal added one warning to the earlier two.
    EXPECT_FLOAT_EQ(sequence.Duration(), 1.0f);
    EXPECT_EQ(warnings.size(), 4u);
    EXPECT_EQ(tweens.Kill(&scale), 1);  // refused by the sequence, so it stayed a tween of its own
    // The checks above are EXPECT and not ASSERT, so a failure does not skip these lines. The log
    // settings are shared by the whole process and would otherwise carry over into later tests.
    Log::SetEcho(true);
    Log::RemoveListener(listener);
}

TEST_F(TweenSequenceTest, SequencesNestInSequences) {
    int calls = 0;
    Sequence inner = tweens.CreateSequence().Append(MoveTo({1, 0, 0}, 1.0f)).AppendCallback([&] { ++calls; });
    Sequence outer = tweens.CreateSequence().AppendInterval(0.5f).Append(inner);
    // The inner sequence counts with its full length of 1 s after the 0.5 s gap; its callback
    // takes no time.
    EXPECT_FLOAT_EQ(outer.Duration(), 1.5f);
    tweens.Update(1.0f);
    EXPECT_FLOAT_EQ(position.x, 0.5f);
    // The total of 2.0 s passes the end at 1.5 s. The inner sequence must still reach its own end
    // and run its callback once, and it is freed together with the outer one.
    tweens.Update(1.0f);
    EXPECT_EQ(position.x, 1.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(outer.IsActive());
    EXPECT_FALSE(inner.IsActive());
}

// ---- Callbacks that change the tweens ---------------------------------------------------------

TEST_F(TweenTest, ATweenMadeByACallbackStartsOnTheNextUpdate) {
    // -1 lies outside the range of 0 to 1, so even a first step that only wrote the start value
    // would show.
    float next = -1;
    Tween follower;
    FloatTo(1.0f, 0.5f).OnComplete([&] {
        follower = tweens.FromTo([&](float v) { next = v; }, 0.0f, 1.0f, 1.0f).SetEase(Ease::Linear);
    });
    tweens.Update(0.5f);
    EXPECT_TRUE(follower.IsActive());
    EXPECT_EQ(next, -1.0f);
    tweens.Update(0.5f);
    // The new tween has played exactly this one update; nothing of the frame in which it was made
    // is added to it.
    EXPECT_FLOAT_EQ(next, 0.5f);
}

TEST_F(TweenTest, ACallbackMayKillALaterTweenOrItself) {
    float other = 0;
    int otherCompletions = 0;
    // Both tweens are due to end in the same update. The one made first goes first, and its
    // callback removes the other while Update is still working through them.
    FloatTo(1.0f, 0.5f).OnComplete([&] { tweens.KillAll(); });
    tweens.FromTo([&](float v) { other = v; }, 0.0f, 1.0f, 0.5f).OnComplete([&] { ++otherCompletions; });
    tweens.Update(0.5f);
    EXPECT_EQ(other, 0.0f);  // killed before its turn in the same Update
    EXPECT_EQ(otherCompletions, 0);
    EXPECT_EQ(tweens.ActiveCount(), 0);

    int completions = 0;
    // The handle is declared before the tween is made so that the lambda can capture it by
    // reference. It is filled in by the time the first Update runs the callback.
    Tween self;
    self = FloatTo(10.0f, 1.0f).SetEase(Ease::Linear).OnUpdate([&] { self.Kill(); }).OnComplete([&] { ++completions; });
    tweens.Update(0.25f);
    tweens.Update(0.25f);
    EXPECT_FALSE(self.IsActive());
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, ACallbackMayKillItsTargetsTweensIncludingItself) {
    int target = 0;
    float other = 0;
    Tween first = FloatTo(1.0f, 0.5f).SetTarget(&target).OnComplete([&] {
        // A tween is released only after its OnComplete has returned, which is why it still counts
        // itself here.
        EXPECT_EQ(tweens.Kill(&target, true), 2);  // itself, still alive in its callback, and the other
    });
    Tween second = tweens.FromTo([&](float v) { other = v; }, 0.0f, 2.0f, 3.0f).SetTarget(&target);
    tweens.Update(0.5f);
    EXPECT_FALSE(first.IsActive());
    EXPECT_FALSE(second.IsActive());
    EXPECT_EQ(other, 2.0f);  // completed by the kill
}

TEST_F(TweenTest, ACallbackMayRestartItsOwnTween) {
    int completions = 0;
    Tween tween;
    tween = FloatTo(1.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] {
        // The test on the count keeps the tween from restarting each time it ends.
        if (++completions == 1) tween.Restart();
    });
    tweens.Update(1.0f);
    // The tween would normally be removed after its OnComplete. A Restart made inside the callback
    // has to win over that removal.
    EXPECT_TRUE(tween.IsActive());
    // The end value was written first and the callback ran after it, so the start value written by
    // Restart is what remains.
    EXPECT_EQ(value, 0.0f);
    tweens.Update(0.5f);
    EXPECT_FLOAT_EQ(value, 0.5f);
    tweens.Update(0.5f);
    EXPECT_EQ(completions, 2);
    EXPECT_FALSE(tween.IsActive());
}

TEST_F(TweenTest, ACallbackMayReplaceItself) {
    std::vector<std::string> log;
    const std::string first = "first callback, long enough to live on the heap";
    const std::string second = "second callback";
    Tween tween;
    // The strings are captured by value, so they live inside the callback itself. Replacing the
    // callback while it runs must not destroy them until it returns. Auto kill is off so that the
    // tween can be played again with the new callback.
    tween = FloatTo(1.0f, 0.5f).SetAutoKill(false).OnComplete([&log, &tween, first, second] {
        tween.OnComplete([&log, second] { log.push_back(second); });
        log.push_back(first);  // still running after its own slot was overwritten
    });
    tweens.Update(0.5f);
    tween.Restart();
    tweens.Update(0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{first, second}));
}

TEST_F(TweenTest, ACallbackMayResetTheWholeManager) {
    float other = 0;
    Tween first = FloatTo(1.0f, 0.25f).OnComplete([&] { tweens.Reset(); });
    Tween second = tweens.FromTo([&](float v) { other = v; }, 0.0f, 1.0f, 1.0f);
    tweens.Update(0.5f);
    EXPECT_FALSE(first.IsActive());
    EXPECT_FALSE(second.IsActive());
    // The 0.5 s frame would have moved this tween, but the Reset in the first one's callback came
    // before its turn.
    EXPECT_EQ(other, 0.0f);
    // The manager must be usable after a Reset in the middle of an Update: a new tween plays to
    // its end in the next one.
    FloatTo(2.0f, 0.5f);
    tweens.Update(0.5f);
    EXPECT_EQ(value, 2.0f);
}

TEST_F(TweenTest, ASetterMayKillItsOwnTween) {
    Tween tween;
    int calls = 0;
    tween = tweens.FromTo(
        [&](float v) {
            ++calls;
            value = v;
            tween.Kill();
        },
        0.0f, 1.0f, 1.0f);
    tweens.Update(0.25f);
    tweens.Update(0.25f);
    // The kill comes from inside the first step, while the manager is still busy with that tween.
    // No later update may call the setter again.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(tween.IsActive());
}

TEST_F(TweenSequenceTest, ASequenceCallbackMayKillItsSequenceOrStartAnother) {
    float other = 0;
    Sequence second;
    Sequence first;
    first = tweens.CreateSequence()
                .Append(MoveTo({1, 0, 0}, 0.5f))
                .AppendCallback([&] {
                    first.Kill();
                    second = tweens.CreateSequence().Append(
                        tweens.FromTo([&](float v) { other = v; }, 0.0f, 1.0f, 1.0f).SetEase(Ease::Linear));
                })
                .Append(tweens.FromTo([this](float v) { scale = v; }, 5.0f, 6.0f, 1.0f));
    // The frame runs 0.25 s past the callback at 0.5 s, far enough to start the last tween. That
    // one starts at 5, so a scale of 0 proves it was never stepped.
    tweens.Update(0.75f);
    EXPECT_EQ(position.x, 1.0f);
    EXPECT_EQ(scale, 0.0f);  // the sequence died before reaching its last tween
    EXPECT_FALSE(first.IsActive());
    EXPECT_TRUE(second.IsActive());
    tweens.Update(0.5f);
    // The sequence made in the callback begins with this update and gets only its 0.5 s, with
    // nothing left over from the 0.25 s of the earlier frame.
    EXPECT_FLOAT_EQ(other, 0.5f);
}

TEST_F(TweenTest, UpdateFromACallbackIsRefused) {
    Log::SetEcho(false);
    int errors = 0;
    const Log::ListenerId listener = Log::AddListener([&](const std::string&, const std::string&, LogLevel level) {
        if (level == LogLevel::Error) ++errors;
    });
    float other = 0;
    // A nested Update of 10 s would push the other tween to its end of 1. The 0.5 below, with a
    // single logged error, shows that the call did nothing else.
    FloatTo(1.0f, 0.5f).OnComplete([&] { tweens.Update(10.0f); });
    tweens.FromTo([&](float v) { other = v; }, 0.0f, 1.0f, 1.0f).SetEase(Ease::Linear);
    tweens.Update(0.5f);
    EXPECT_EQ(errors, 1);
    EXPECT_FLOAT_EQ(other, 0.5f);
    Log::RemoveListener(listener);
    Log::SetEcho(true);
}

// ---- Text ------------------------------------------------------------------------------------

struct BlendCase {
    const char* from;
    const char* to;
    float progress;
    // With rich text on, tags do not count as characters to type; with it off, they are typed like
    // any other text.
    bool richText;
    const char* expected;
};

class TweenTextBlend : public ::testing::TestWithParam<BlendCase> {};

// The blend takes the typed part of the new text, then keeps what the old text has beyond that
// many characters. For "33.33%" over "100.00%" at 0.5, three of six characters are typed: "33."
// followed by the old ".00%". At 1 the old tail is dropped, even where the old text was longer.
TEST_P(TweenTextBlend, TypesTheNewTextOverTheOld) {
    const BlendCase& c = GetParam();
    EXPECT_EQ(BlendText(c.from, c.to, c.progress, c.richText), c.expected);
}

// Progress counts whole characters, not bytes, so half of four Chinese characters is two. Half of
// the nine characters of "<b>AB</b>" is 4.5, which gives five. With rich text on, only A and B
// count: the opening tag comes with the first letter, and the closing tag only appears at the end.
INSTANTIATE_TEST_SUITE_P(
    Table, TweenTextBlend,
    ::testing::Values(BlendCase{"100.00%", "33.33%", 0.0f, true, "100.00%"},
                      BlendCase{"100.00%", "33.33%", 0.5f, true, "33..00%"},
                      BlendCase{"100.00%", "33.33%", 1.0f, true, "33.33%"},
                      BlendCase{"", "33.33%", 0.5f, true, "33."},
                      BlendCase{"ab", "wxyz", 0.75f, true, "wxy"},
                      BlendCase{"", "<color=#ff0000>AB</color>", 0.5f, true, "<color=#ff0000>A"},
                      BlendCase{"", "<color=#ff0000>AB</color>", 1.0f, true, "<color=#ff0000>AB</color>"},
                      BlendCase{"", "<b>AB</b>", 0.5f, false, "<b>AB"},
                      BlendCase{"", "金币很多", 0.5f, true, "金币"},
                      BlendCase{"一二三四", "ab", 0.5f, true, "a二三四"}));

TEST_F(TweenTest, TextTweensCallTheSetterOnlyWhenTheShownTextChanges) {
    std::string text = "0.00%";
    std::vector<std::string> shown;
    tweens
        .ToText([&] { return text; },
                [&](const std::string& s) {
                    text = s;
                    shown.push_back(s);
                },
                "50.00%", 0.2f)
        .SetEase(Ease::Linear);
    // 0.2 s takes about 20 of these steps; running 40 leaves ample room for rounding and shows
    // that nothing is called after the end.
    for (int i = 0; i < 40; ++i) tweens.Update(0.01f);
    EXPECT_EQ(text, "50.00%");
    ASSERT_FALSE(shown.empty());
    EXPECT_LE(shown.size(), 7u);  // the start, then at most one call per character typed
    // A typed character need not change the text: three typed characters give "50." with the old
    // "0%", and four give "50.0" with the old "%", both "50.0%". The setter has to be skipped for
    // the second of these.
    for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_NE(shown[i], shown[i - 1]);
}

// ---- Handles that outlive their manager ----------------------------------------------------------

// Every operation of a handle whose manager went: none may reach the manager, each does nothing.
void UseEveryOperation(const Tween& tween, const Sequence& sequence, int& calls) {
    tween.SetEase(Ease::InBack).SetDelay(1.0f).SetLoops(3, LoopType::Yoyo).SetTarget(&calls).SetAutoKill(false);
    tween.OnComplete([&calls] { ++calls; }).OnUpdate([&calls] { ++calls; }).Pause().Play().Restart();
    tween.Complete();
    tween.Kill(true);
    sequence.Append(tween).Join(tween).Insert(0.5f, tween).AppendInterval(1.0f);
    sequence.AppendCallback([&calls] { ++calls; }).InsertCallback(0.5f, [&calls] { ++calls; });
    sequence.SetEase(Ease::Linear).SetLoops(2).Pause().Play().Restart();
    sequence.Complete();
    sequence.Kill();
}

void ExpectInactive(const Tween& tween) {
    EXPECT_FALSE(tween.IsActive());
    EXPECT_FALSE(tween.IsPlaying());
    EXPECT_FALSE(tween.IsComplete());
    EXPECT_EQ(tween.Elapsed(), 0.0f);
    EXPECT_EQ(tween.Duration(), 0.0f);
    EXPECT_EQ(tween.Delay(), 0.0f);
    EXPECT_EQ(tween.Loops(), 0);
    EXPECT_EQ(tween.CompletedLoops(), 0);
    EXPECT_EQ(tween.Target(), nullptr);
}

TEST(TweenHandleAfterItsManager, DoesNothingAndAnswersInactive) {
    float value = 0;
    int calls = 0;
    auto tweens = std::make_unique<TweenManager>();
    // Kept alive (no auto-kill, forever), as a game's running tweens are when it is torn down.
    const Tween tween = tweens->To([&value] { return value; }, [&value](float v) { value = v; }, 1.0f, 1.0f)
                            .SetLoops(-1)
                            .SetAutoKill(false)
                            .SetTarget(&value);
    const Sequence sequence = tweens->CreateSequence().SetAutoKill(false).AppendInterval(2.0f);
    const Tween copy = tween;
    tweens->Update(0.25f);
    ASSERT_TRUE(tween.IsPlaying());
    ASSERT_TRUE(sequence.IsPlaying());
    const float before = value;

    tweens.reset();
    ExpectInactive(tween);
    ExpectInactive(sequence);
    UseEveryOperation(tween, sequence, calls);
    ExpectInactive(tween);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(value, before);
    EXPECT_EQ(copy, tween);  // still the same (dead) handle
    EXPECT_NE(tween, Tween{});
}

TEST(TweenHandleAfterItsManager, TheNextManagerIsNotReachedThroughAnOldHandle) {
    float value = 0;
    auto first = std::make_unique<TweenManager>();
    const Tween old = first->To([&value] { return value; }, [&value](float v) { value = v; }, 1.0f, 1.0f);
    first.reset();
    // The next manager may well take the same memory, and its first tween the same slot.
    auto next = std::make_unique<TweenManager>();
    float other = 0;
    const Tween fresh = next->FromTo([&other](float v) { other = v; }, 0.0f, 1.0f, 1.0f).SetEase(Ease::Linear);
    old.Pause();
    old.Kill();
    EXPECT_FALSE(old.IsActive());
    EXPECT_NE(old, fresh);
    next->Update(0.5f);
    EXPECT_FLOAT_EQ(other, 0.5f);
    EXPECT_TRUE(fresh.IsPlaying());
}

// A callback's captures are dropped with the manager; one whose destructor uses a handle finds it dead.
TEST(TweenHandleAfterItsManager, ACaptureDroppedWithTheManagerFindsItsHandlesDead) {
    struct KillsOnDrop {
        std::shared_ptr<Tween> tween;
        std::shared_ptr<bool> sawActive;
        ~KillsOnDrop() {
            if (!tween) return;
            *sawActive = tween->IsActive();
            tween->Kill(true);
        }
        KillsOnDrop(std::shared_ptr<Tween> t, std::shared_ptr<bool> s) : tween(std::move(t)), sawActive(std::move(s)) {}
        KillsOnDrop(KillsOnDrop&& other) noexcept = default;
        KillsOnDrop(const KillsOnDrop&) = delete;
        KillsOnDrop& operator=(const KillsOnDrop&) = delete;
        KillsOnDrop& operator=(KillsOnDrop&&) = delete;
    };
    auto handle = std::make_shared<Tween>();
    auto sawActive = std::make_shared<bool>(true);
    int completions = 0;
    {
        TweenManager tweens;
        *handle = tweens.FromTo([](float) {}, 0.0f, 1.0f, 1.0f)
                      .SetLoops(-1)
                      .OnComplete([guard = KillsOnDrop(handle, sawActive), &completions] { ++completions; });
        tweens.Update(0.5f);
        ASSERT_TRUE(handle->IsActive());
    }
    EXPECT_FALSE(*sawActive);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(handle->IsActive());
}

TEST(TweenHandleAfterItsGame, DoesNothingOnceTheGameWent) {
    float value = 0;
    int calls = 0;
    auto game = std::make_unique<EngineContext>();
    const Tween tween =
        Tweens::To([&value] { return value; }, [&value](float v) { value = v; }, 1.0f, 1.0f).SetLoops(-1);
    const Sequence sequence = Tweens::CreateSequence().AppendInterval(1.0f).SetLoops(-1);
    TweenManager::Current().Update(0.5f);
    ASSERT_TRUE(tween.IsPlaying());
    const float before = value;

    game.reset();
    ExpectInactive(tween);
    UseEveryOperation(tween, sequence, calls);
    ExpectInactive(sequence);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(value, before);
}

// ---- The current game's manager -----------------------------------------------------------------

TEST(TweenCurrentGame, TheFreeFunctionsUseTheCurrentManager) {
    TweenManager::Current().Reset();
    int target = 0;
    float value = 0;
    Tweens::FromTo([&](float v) { value = v; }, 0.0f, 1.0f, 1.0f).SetEase(Ease::Linear).SetTarget(&target);
    EXPECT_EQ(Tweens::TweensByTarget(&target).size(), 1u);
    TweenManager::Current().Update(0.5f);
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_EQ(Tweens::Kill(&target), 1);
    EXPECT_EQ(TweenManager::Current().ActiveCount(), 0);
}

}  // namespace
}  // namespace platform
