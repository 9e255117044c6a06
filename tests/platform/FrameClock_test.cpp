// Frame clocks swept by the world, components asleep for LateUpdate, and the animator that uses both while settled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene/Animator.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

namespace platform {
namespace {

constexpr float kClockFrame = 1.0f / 60.0f;

// Counts its LateUpdate calls; sleeps after each when asked to, and keeps a frame clock.
class ClockProbe : public Component {
public:
    ClockProbe() { UseFrameClock(); }
    int lateCalls = 0;
    bool sleepAfterLate = false;
    void LateUpdate() override {
        ++lateCalls;
        if (sleepAfterLate) SetLateUpdateAsleep(true);
    }
    void Wake() { SetLateUpdateAsleep(false); }
    float clock() const { return frameClock(); }
    void SetClock(float seconds) { SetFrameClock(seconds); }
};

// What the clock must read after `frames` frames from `start`: the same float additions, one a frame.
float ClockSum(float start, int frames, float dt) {
    for (int i = 0; i < frames; ++i) start += dt;
    return start;
}

TEST(FrameClock, RunsOnlyWhileListedForLateUpdateAndKeepsItsValueAcrossPauses) {
    World world;
    GameObject& g = world.CreateGameObject("probe");
    ClockProbe& probe = g.AddComponent<ClockProbe>();
    EXPECT_EQ(probe.clock(), 0.0f) << "not started: nothing counted";
    world.Step(kClockFrame);  // started in this frame's Start, then counted
    EXPECT_EQ(probe.clock(), ClockSum(0, 1, kClockFrame));
    for (int i = 0; i < 9; ++i) world.Step(kClockFrame);
    const float afterTen = ClockSum(0, 10, kClockFrame);
    EXPECT_EQ(probe.clock(), afterTen) << "bit for bit the additions of a per-frame count";

    g.SetActive(false);
    for (int i = 0; i < 5; ++i) world.Step(kClockFrame);
    EXPECT_EQ(probe.clock(), afterTen) << "an inactive object's clock stands";
    g.SetActive(true);
    world.Step(kClockFrame);
    EXPECT_EQ(probe.clock(), ClockSum(afterTen, 1, kClockFrame));

    probe.SetEnabled(false);
    probe.SetClock(2.0f);
    world.Step(kClockFrame);
    EXPECT_EQ(probe.clock(), 2.0f) << "set while stopped, kept while stopped";
    probe.SetEnabled(true);
    world.Step(0.25f);
    EXPECT_EQ(probe.clock(), 2.25f);
}

TEST(FrameClock, AsleepSkipsLateUpdateButTheClockRunsOnAndWakingListsItAgain) {
    World world;
    ClockProbe& probe = world.CreateGameObject("probe").AddComponent<ClockProbe>();
    probe.sleepAfterLate = true;
    for (int i = 0; i < 4; ++i) world.Step(kClockFrame);
    EXPECT_EQ(probe.lateCalls, 1) << "asleep after its first LateUpdate";
    EXPECT_EQ(probe.clock(), ClockSum(0, 4, kClockFrame));
    probe.Wake();
    world.Step(kClockFrame);
    EXPECT_EQ(probe.lateCalls, 2);
    world.Step(kClockFrame);
    EXPECT_EQ(probe.lateCalls, 2);
    EXPECT_EQ(probe.clock(), ClockSum(0, 6, kClockFrame));
}

TEST(FrameClock, ClocksSurviveTheRemovalOfOthers) {
    // Clocks are packed: removing one moves another into its place, which must keep its own count.
    World world;
    std::vector<ClockProbe*> probes;
    std::vector<GameObject*> objects;
    for (int i = 0; i < 4; ++i) {
        objects.push_back(&world.CreateGameObject("probe" + std::to_string(i)));
        probes.push_back(&objects.back()->AddComponent<ClockProbe>());
    }
    world.Step(kClockFrame);
    probes[2]->SetClock(10.0f);
    probes[3]->SetClock(20.0f);
    GameObject::Destroy(*objects[0]);
    objects[1]->SetActive(false);
    world.Step(kClockFrame);
    EXPECT_EQ(probes[1]->clock(), ClockSum(0, 1, kClockFrame));
    EXPECT_EQ(probes[2]->clock(), ClockSum(10.0f, 1, kClockFrame));
    EXPECT_EQ(probes[3]->clock(), ClockSum(20.0f, 1, kClockFrame));
    world.Step(kClockFrame);
    EXPECT_EQ(probes[2]->clock(), ClockSum(10.0f, 2, kClockFrame));
    EXPECT_EQ(probes[3]->clock(), ClockSum(20.0f, 2, kClockFrame));
}

constexpr const char* kClockController = R"({
  "parameters": [{"name": "IsWalk", "type": "Trigger"}, {"name": "IsIdle", "type": "Trigger"},
                 {"name": "Speed", "type": "Float"}],
  "states": ["Idle", "Walk", "Run"],
  "transitions": [
    {"from": "Any", "to": "Walk", "conditions": [{"parameter": "IsWalk"}]},
    {"from": "Any", "to": "Idle", "conditions": [{"parameter": "IsIdle"}]},
    {"from": "Walk", "to": "Run", "conditions": [{"parameter": "Speed", "mode": "Greater", "threshold": 2}]}
  ]
})";

TEST(FrameClock, ASettledAnimatorAnswersSetsInTheNextLateUpdateAndCountsItsStateTime) {
    World world;
    Animator& a = world.CreateGameObject("guest").AddComponent<Animator>();
    AnimatorController controller;
    std::string error;
    ASSERT_TRUE(controller.FromJson(nlohmann::ordered_json::parse(kClockController), error)) << error;
    a.SetController(controller);
    for (int i = 0; i < 30; ++i) world.Step(kClockFrame);
    EXPECT_EQ(a.stateName(), "Idle");
    EXPECT_EQ(a.stateTime(), ClockSum(0, 30, kClockFrame));

    struct Row {
        const char* trigger;  // set before the frame, or null
        float speed;
        const char* state;    // after the frame
        int framesInState;    // the state time after it, in frames
    };
    const std::vector<Row> rows = {
        {"IsWalk", 0, "Walk", 0},   // entered in this frame's LateUpdate: the time starts at zero
        {nullptr, 0, "Walk", 1},
        {nullptr, 3, "Run", 0},      // a float set while asleep wakes it too
        {nullptr, 3, "Run", 1},
        {nullptr, 3, "Run", 2},
        {"IsIdle", 3, "Idle", 0},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].trigger != nullptr) a.SetTrigger(rows[i].trigger);
        a.SetFloat("Speed", rows[i].speed);
        world.Step(kClockFrame);
        EXPECT_EQ(a.stateName(), rows[i].state) << "row " << i;
        EXPECT_EQ(a.stateTime(), ClockSum(0, rows[i].framesInState, kClockFrame)) << "row " << i;
    }
    // Evaluate by hand adds its own time, as it always did.
    a.Evaluate(0.25f);
    EXPECT_EQ(a.stateTime(), 0.25f);
}

}  // namespace
}  // namespace platform
