// Animator parameters by name and hash, controller parsing, and state transitions driven by them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/LogCapture.h"
#include "platform/scene/Animator.h"
#include "platform/EngineComponents.h"
#include "platform/scene/GameObject.h"
#include "platform/render/TextLabel.h"
#include "platform/scene/World.h"
#include "support/Paths.h"
#include "support/TempFolder.h"
#include "support/TestWorld.h"

namespace {

using platform::Animator;
using platform::AnimatorController;

// Counts by level, so lines logged at other levels do not disturb the tests that expect an exact
// number of warnings or errors.
int Count(const LogCapture& log, platform::LogLevel level) {
    int n = 0;
    for (const LogLine& line : log.lines) n += line.level == level ? 1 : 0;
    return n;
}

// The order of the transitions matters. Both dance rows leave Idle on IsDance, and the stricter
// one stands first: a DanceBlend of 3 is over 1.5 and gives Dance2, while 1 falls through to
// Dance. No "entry" is given, so the first state, Idle, is where an animator starts. Mood defaults
// to 2, which lets Walk -> Carry depend on the Carry bool alone until a test sets Mood.
constexpr const char* kCharacter = R"({
  "parameters": [
    {"name": "IsIdle", "type": "Trigger"}, {"name": "IsWalk", "type": "Trigger"}, {"name": "IsSit", "type": "Trigger"},
    {"name": "IsDrink", "type": "Trigger"}, {"name": "IsDance", "type": "Trigger"},
    {"name": "DanceBlend", "type": "Float"}, {"name": "Carry", "type": "Bool"}, {"name": "Mood", "type": "Int", "default": 2}
  ],
  "states": ["Idle", "Walk", "Sit", "Drink", "Dance", "Dance2", "Carry"],
  "transitions": [
    {"from": "Any", "to": "Idle", "conditions": [{"parameter": "IsIdle"}]},
    {"from": "Any", "to": "Walk", "conditions": [{"parameter": "IsWalk"}]},
    {"from": "Idle", "to": "Sit", "conditions": [{"parameter": "IsSit"}]},
    {"from": "Sit", "to": "Drink", "conditions": [{"parameter": "IsDrink"}]},
    {"from": "Idle", "to": "Dance2", "conditions": [{"parameter": "IsDance"}, {"parameter": "DanceBlend", "mode": "Greater", "threshold": 1.5}]},
    {"from": "Idle", "to": "Dance", "conditions": [{"parameter": "IsDance"}]},
    {"from": "Walk", "to": "Carry", "conditions": [{"parameter": "Carry"}, {"parameter": "Mood", "mode": "Equals", "threshold": 2}]},
    {"from": "Carry", "to": "Walk", "conditions": [{"parameter": "Carry", "mode": "IfNot"}]}
  ]
})";

// Uses EXPECT, since an ASSERT cannot return from a function with a result. After a failed parse
// the tests go on with whatever the controller holds.
AnimatorController Character() {
    AnimatorController controller;
    std::string error;
    EXPECT_TRUE(controller.FromJson(nlohmann::ordered_json::parse(kCharacter), error)) << error;
    return controller;
}

class AnimatorTest : public ::testing::Test {
protected:
    // Creates the guest on first use and returns the same animator afterwards. A test can
    // therefore start its LogCapture first, or build an animator of its own without a second one
    // in the world.
    Animator& animator() {
        if (animator_ == nullptr) {
            animator_ = &test.world().CreateGameObject("guest").AddComponent<Animator>();
            animator_->SetController(Character());
        }
        return *animator_;
    }

    test::TestWorld test;
    // Not owned: it points at a component of an object in the world above and is valid only as
    // long as that object lives.
    Animator* animator_ = nullptr;
};

TEST(AnimatorHash, IsStableAndDistinguishesNames) {
    // The second name is put together at run time, so the hashes can only agree by content and not
    // by a shared literal.
    EXPECT_EQ(Animator::StringToHash("IsWalk"), Animator::StringToHash(std::string("Is") + "Walk"));
    EXPECT_NE(Animator::StringToHash("IsWalk"), Animator::StringToHash("IsIdle"));
    // Hashes are plain ints and may be negative: 2166136261 is over the int range and wraps to
    // -2128831035 in the cast.
    EXPECT_EQ(Animator::StringToHash(""), static_cast<int>(2166136261u));
}

TEST_F(AnimatorTest, ParametersByNameOrHash) {
    Animator& a = animator();
    EXPECT_EQ(a.GetInteger("Mood"), 2) << "declared default";
    a.SetFloat("DanceBlend", 2.0f);
    // Each value is written one way and read the other, by name and by hash, which shows that both
    // reach the same parameter.
    EXPECT_FLOAT_EQ(a.GetFloat(Animator::StringToHash("DanceBlend")), 2.0f);
    a.SetBool(Animator::StringToHash("Carry"), true);
    EXPECT_TRUE(a.GetBool("Carry"));
    a.SetInteger("Mood", 5);
    EXPECT_EQ(a.GetInteger(Animator::StringToHash("Mood")), 5);
    a.SetTrigger("IsWalk");
    EXPECT_TRUE(a.IsTriggerSet("IsWalk"));
    a.ResetTrigger(Animator::StringToHash("IsWalk"));
    EXPECT_FALSE(a.IsTriggerSet("IsWalk"));
}

TEST_F(AnimatorTest, UndeclaredParametersWarnOnceAndChangeNothing) {
    // Started before the animator is made, so a warning raised while the controller is set would
    // be counted too.
    LogCapture log;
    Animator& a = animator();
    a.SetFloat("Speed", 3);
    // A second, different value for the same unknown name must neither be stored nor warned about
    // again; the read below gives 0, not 3 or 4.
    a.SetFloat("Speed", 4);
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 0);
    EXPECT_FALSE(a.HasParameter(Animator::StringToHash("Speed")));
    EXPECT_EQ(Count(log, platform::LogLevel::Warning), 1);
}

TEST_F(AnimatorTest, WithoutDeclaredParametersAnyNameIsTaken) {
    // No controller is set here, so nothing is declared and no name can be refused, unlike the
    // guest in the test above.
    Animator& a = test.world().CreateGameObject("bare").AddComponent<Animator>();
    a.SetFloat("BehaviorBlend", 1);
    a.SetTrigger("IsWalk");
    EXPECT_FLOAT_EQ(a.GetFloat("BehaviorBlend"), 1);
    EXPECT_TRUE(a.IsTriggerSet("IsWalk"));
    EXPECT_EQ(a.stateName(), "") << "no states without a controller";
    // There is no state to move between, yet the evaluation still uses up the trigger. One left
    // set could fire much later.
    a.Evaluate(0.1f);
    EXPECT_FALSE(a.IsTriggerSet("IsWalk")) << "a trigger that led nowhere is dropped";
}

TEST_F(AnimatorTest, TransitionsFollowTheTable) {
    struct Step {
        std::vector<std::string> triggers;
        // The blend and the bool are set anew for every row, so only the state itself carries over
        // from one row to the next.
        float danceBlend;
        bool carry;
        std::string expected;
    };
    // One run through a guest's and a worker's day; each row is one frame's evaluation.
    const std::vector<Step> steps = {
        {{}, 0, false, "Idle"},
        {{"IsSit"}, 0, false, "Sit"},
        {{"IsSit"}, 0, false, "Sit"},              // no Sit -> Sit transition
        {{"IsDance"}, 0, false, "Sit"},            // Dance only leaves Idle
        {{"IsDrink"}, 0, false, "Drink"},
        {{"IsIdle", "IsWalk"}, 0, false, "Walk"},  // both fire in order, the walk one last
        {{"IsWalk", "IsIdle"}, 0, false, "Idle"},
        {{"IsDance"}, 3, false, "Dance2"},         // the first row whose conditions all hold
        {{"IsIdle"}, 1, false, "Idle"},
        {{"IsDance"}, 1, false, "Dance"},
        {{"IsWalk"}, 0, true, "Carry"},            // Walk, then Carry on the bool in the same evaluation
        {{}, 0, true, "Carry"},
        {{}, 0, false, "Walk"},
        {{"IsSit"}, 0, false, "Walk"},             // Sit only from Idle; the trigger is dropped
        {{"IsIdle"}, 0, false, "Idle"},
        {{}, 0, false, "Idle"},                     // the dropped IsSit does not come back
    };
    Animator& a = animator();
    EXPECT_EQ(a.stateName(), "Idle") << "the first state is the entry";
    // All rows drive one animator, and each expected state is the start of the next row. When
    // several rows fail, look at the first one, as the later ones may only follow from it.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        // Set in the order listed, which decides where a row with two triggers ends: IsIdle then
        // IsWalk gives Walk, and the reverse gives Idle.
        for (const std::string& t : s.triggers) a.SetTrigger(t);
        a.SetFloat("DanceBlend", s.danceBlend);
        a.SetBool("Carry", s.carry);
        // One evaluation can take more than one transition. In the row with IsWalk and the bool,
        // Dance goes to Walk on the trigger, then to Carry because the bool holds and Mood is 2.
        // Two rows later the bool is false and Carry falls back to Walk.
        a.Evaluate(0.1f);
        EXPECT_EQ(a.stateName(), s.expected) << "row " << i;
        EXPECT_TRUE(a.IsInState(s.expected)) << "row " << i;
        EXPECT_EQ(a.stateHash(), Animator::StringToHash(s.expected)) << "row " << i;
    }
}

TEST_F(AnimatorTest, StateTimeCountsFromEntering) {
    Animator& a = animator();
    a.Evaluate(0.25f);
    a.Evaluate(0.25f);
    // The time adds up while the state stays: 0.25 + 0.25 = 0.5.
    EXPECT_FLOAT_EQ(a.stateTime(), 0.5f);
    a.SetTrigger("IsWalk");
    a.Evaluate(0.25f);
    // The evaluation that enters a state leaves its time at 0 and does not add its own 0.25; the
    // next one is the first to count.
    EXPECT_FLOAT_EQ(a.stateTime(), 0.0f);
    a.Evaluate(0.1f);
    EXPECT_FLOAT_EQ(a.stateTime(), 0.1f);
}

TEST_F(AnimatorTest, TheFrameEvaluatesAfterUpdate) {
    Animator& a = animator();
    test.Step();
    a.SetTrigger("IsWalk");
    // Setting a trigger changes no state by itself. The move comes with the next step, so code
    // that reads the state in between still sees the old one.
    EXPECT_EQ(a.stateName(), "Idle");
    test.Step();
    EXPECT_EQ(a.stateName(), "Walk");
}

TEST(AnimatorControllerJson, RejectsBadDescriptions) {
    struct Case {
        const char* json;
        // Only a part of the error text, so the full wording may change as long as this part
        // stays.
        const char* problem;
    };
    // Each row must be refused for its own reason and not just refused. The row with mode "Often"
    // also leaves out the parameter's "type" and the transition's "from", and neither may be what
    // the error is about.
    const Case cases[] = {
        {R"([])", "not an object"},
        {R"({"parameters": [{"name": "A", "type": "Vector"}]})", "unknown type"},
        {R"({"states": ["Idle"], "entry": "Run"})", "entry state"},
        {R"({"states": ["Idle"], "transitions": [{"from": "Idle", "to": "Run"}]})", "unknown state"},
        {R"({"states": ["Idle", "Run"], "transitions": [{"to": "Run", "conditions": [{"parameter": "Go"}]}]})",
         "undeclared parameter"},
        {R"({"parameters": [{"name": "Go"}], "states": ["Idle", "Run"],
             "transitions": [{"to": "Run", "conditions": [{"parameter": "Go", "mode": "Often"}]}]})", "unknown mode"},
        {R"({"parameters": [{"type": "Float"}]})", "name"},
    };
    for (const Case& c : cases) {
        AnimatorController controller;
        std::string error;
        EXPECT_FALSE(controller.FromJson(nlohmann::ordered_json::parse(c.json), error)) << c.json;
        EXPECT_NE(error.find(c.problem), std::string::npos) << c.json << " gave: " << error;
    }
    AnimatorController ok;
    std::string error;
    ASSERT_TRUE(ok.FromJson(nlohmann::ordered_json::parse(R"({"states": ["A", "B"], "entry": "B"})"), error));
    // The entry is kept as an index into states, so "B" becomes 1.
    EXPECT_EQ(ok.entry, 1);
}

TEST(AnimatorScene, ControllerComesFromTheSceneSetting) {
    test::TestWorld test;
    // Has to come before the scene is loaded, as the scene names its components by type.
    platform::RegisterEngineComponents(test.world().registry());
    const auto scene = nlohmann::ordered_json::parse(R"({"objects": [
      {"name": "Guest", "components": [{"type": "Animator", "controller": "missing/Guest"}]},
      {"name": "Price", "components": [{"type": "TextLabel", "text": "40", "size": 0.5}]}]})");
    LogCapture log;
    // A controller that cannot be found does not fail the scene. The load is still ok, the
    // animator keeps its path, and the problem shows only as a logged error.
    ASSERT_TRUE(test.world().LoadSceneJson(scene, "animator scene").ok);
    auto* animator = platform::GameObject::Find("Guest")->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->controllerPath, "missing/Guest");
    EXPECT_EQ(Count(log, platform::LogLevel::Error), 1) << "a controller that cannot be loaded is an error";
    auto* label = platform::GameObject::Find("Price")->GetComponent<platform::TextLabel>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "40");
    EXPECT_FLOAT_EQ(label->size, 0.5f);
}

// Guests come and go all evening: the controller's file is read and parsed once, and every animator naming it
// shares that machine, each with parameters and a state of its own. A bad file is reported by each animator.
TEST(AnimatorScene, AnimatorsNamingOneControllerShareItsMachineAndKeepTheirOwnState) {
    test::TestWorld test;
    platform::RegisterEngineComponents(test.world().registry());
    const test::TempFolder folder("animator");
    const std::filesystem::path& root = folder.path();
    std::filesystem::create_directories(root / "Anim");
    std::ofstream(root / "Anim" / "Character.json") << kCharacter;
    std::ofstream(root / "Anim" / "Broken.json") << R"({"states": ["A"], "entry": "B"})";
    test::ResourcesRoot resources(root);
    const auto scene = nlohmann::ordered_json::parse(R"({"objects": [
      {"name": "A", "components": [{"type": "Animator", "controller": "Anim/Character"}]},
      {"name": "B", "components": [{"type": "Animator", "controller": "Anim/Character"}]},
      {"name": "C", "components": [{"type": "Animator", "controller": "Anim/Broken"}]},
      {"name": "D", "components": [{"type": "Animator", "controller": "Anim/Broken"}]}]})");
    LogCapture log;
    ASSERT_TRUE(test.world().LoadSceneJson(scene, "shared controllers").ok);
    auto* a = platform::GameObject::Find("A")->GetComponent<Animator>();
    auto* b = platform::GameObject::Find("B")->GetComponent<Animator>();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(&a->controller(), &b->controller()) << "one parsed controller for both";
    EXPECT_EQ(a->controller().states.size(), 7u);
    EXPECT_EQ(Count(log, platform::LogLevel::Error), 2) << "each animator of the broken controller says so";

    // A file changed on disk is read again once the cache is cleared; animators made before keep theirs.
    std::ofstream(root / "Anim" / "Character.json", std::ios::trunc) << R"({"states": ["Only"]})";
    platform::Resources::ClearCache();
    platform::GameObject& late = test.world().CreateGameObject("late");
    Animator& fresh = late.AddComponent<Animator>();
    fresh.controllerPath = "Anim/Character";
    fresh.Awake();
    EXPECT_EQ(fresh.controller().states.size(), 1u);
    EXPECT_EQ(a->controller().states.size(), 7u);

    // Parameters and states are each animator's own.
    a->SetTrigger("IsSit");
    b->SetTrigger("IsWalk");
    a->Evaluate(0.1f);
    b->Evaluate(0.1f);
    EXPECT_EQ(a->stateName(), "Sit");
    EXPECT_EQ(b->stateName(), "Walk");
    std::filesystem::remove_all(root);
}

}  // namespace
