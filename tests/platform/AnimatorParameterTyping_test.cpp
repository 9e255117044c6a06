// Animator transitions over undeclared parameters: whether one waits for a trigger follows the parameter's type,
// known only once a setter first names it, even after frames evaluated without it.
#include <gtest/gtest.h>

#include "platform/scene/Animator.h"
#include "platform/scene/GameObject.h"
#include "support/TestWorld.h"

namespace {

using platform::Animator;

// Two states, A -> B on "Go" and B -> A on "Back", built in code with nothing declared (the JSON form always
// declares its parameters), so each parameter is typed by its first setter.
Animator& AnimatorTypingMake(test::TestWorld& test) {
    using Controller = platform::AnimatorController;
    Controller controller;
    controller.states = {"A", "B"};
    controller.transitions.push_back({0, 1, {Controller::Condition{Animator::StringToHash("Go")}}});
    controller.transitions.push_back({1, 0, {Controller::Condition{Animator::StringToHash("Back")}}});
    Animator& animator = test.world().CreateGameObject("animated").AddComponent<Animator>();
    animator.SetController(controller);
    return animator;
}

TEST(AnimatorParameterTyping, ATransitionBecomesTriggeredOnceItsParameterIsATrigger) {
    using Controller = platform::AnimatorController;
    test::TestWorld test;
    Animator& animator = AnimatorTypingMake(test);
    // A third state, C, reached from A on a bool, listed after the trigger's transition.
    Controller controller = animator.controller();
    controller.states.push_back("C");
    controller.transitions.push_back({0, 2, {Controller::Condition{Animator::StringToHash("Always")}}});
    animator.SetController(controller);
    test.StepFrames(3);  // evaluated while "Go" and "Always" are unknown
    EXPECT_TRUE(animator.IsInState("A"));
    animator.SetTrigger("Go");
    animator.SetBool("Always", true);
    test.Step();
    // Go is a trigger now: the untriggered pass, which runs first, takes A -> C; Go then finds no way from C.
    EXPECT_TRUE(animator.IsInState("C"));
    EXPECT_FALSE(animator.IsTriggerSet("Go"));
}

TEST(AnimatorParameterTyping, ABoolParameterKeepsItsTransitionTakenWithoutTriggers) {
    test::TestWorld test;
    Animator& animator = AnimatorTypingMake(test);
    test.StepFrames(3);
    animator.SetBool("Go", true);
    test.Step();
    EXPECT_TRUE(animator.IsInState("B"));
    animator.SetTrigger("Back");
    test.Step();
    // Back leaves B, and the bool still holds, so Go takes it straight back within the same evaluation.
    EXPECT_TRUE(animator.IsInState("B"));
    EXPECT_FALSE(animator.IsTriggerSet("Back"));
    animator.SetBool("Go", false);
    animator.SetTrigger("Back");
    test.Step();
    EXPECT_TRUE(animator.IsInState("A"));
}

}  // namespace
