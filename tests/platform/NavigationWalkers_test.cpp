// Path following visits only the agents that walk or wait for a plan: every walker still takes one step a frame,
// whatever the agents around it do, and walkers carry over a rebuild that changes the steering.
#include <gtest/gtest.h>

#include <vector>

#include "platform/EngineComponents.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/scene/GameObject.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/Navigation.h"
#include "platform/scene/World.h"
#include "support/TestWorld.h"

namespace {

using platform::GameObject;
using platform::NavigationSystem;
using platform::NavMeshAgent;
using platform::NavSteering;
using platform::Vector3;

class NavigationWalkersTest : public ::testing::Test {
protected:
    platform::World& world() { return test.world(); }
    NavigationSystem& nav() { return NavigationSystem::Of(world()); }
    void Floor() {
        GameObject& g = world().CreateGameObject("Floor");
        g.transform().SetPosition({0, -0.05f, 0});
        g.AddComponent<platform::NavWalkable>().size = {16, 0.1f, 16};
    }
    NavMeshAgent& Agent(Vector3 at) {
        GameObject& g = world().CreateGameObject("Agent");
        g.transform().SetPosition(at);
        return g.AddComponent<NavMeshAgent>();
    }
    // The walker's positions over `frames` frames towards (6, 0, 5), with `others` doing whatever they do.
    std::vector<Vector3> Trail(NavMeshAgent& walker, int frames, const std::vector<void (*)(NavMeshAgent&, int)>& others,
                               std::vector<NavMeshAgent*> around) {
        std::vector<Vector3> trail;
        walker.SetDestination({6, 0, 5});
        for (int frame = 0; frame < frames; ++frame) {
            for (std::size_t i = 0; i < around.size(); ++i) others[i](*around[i], frame);
            test.Step();
            trail.push_back(walker.transform().position());
        }
        return trail;
    }

    test::TestWorld test;
};

TEST_F(NavigationWalkersTest, AWalkersStepsDoNotDependOnTheAgentsAroundIt) {
    Floor();
    std::vector<Vector3> alone;
    {
        NavMeshAgent& walker = Agent({-6, 0, -5});
        alone = Trail(walker, 150, {}, {});
        GameObject::Destroy(walker.gameObject());
        test.Step();
    }
    ASSERT_FALSE(alone.empty());
    EXPECT_NE(alone.front(), alone.back()) << "it walked";

    // Agents made before and after the walker (so before and after it in the lists), each coming and going.
    NavMeshAgent& early = Agent({-6, 0, 5});
    NavMeshAgent& walker = Agent({-6, 0, -5});
    NavMeshAgent& late = Agent({6, 0, -5});
    NavMeshAgent& flicker = Agent({0, 0, 6});
    const std::vector<void (*)(NavMeshAgent&, int)> others = {
        // Short walks again and again: it arrives and starts anew many times.
        [](NavMeshAgent& a, int frame) {
            if (frame % 20 == 0) a.SetDestination(frame % 40 == 0 ? Vector3{-5, 0, 5} : Vector3{-3, 0, 5});
        },
        // Stopped and resumed, then sent elsewhere.
        [](NavMeshAgent& a, int frame) {
            if (frame == 0) a.SetDestination({-6, 0, -6});
            if (frame == 10) a.Stop();
            if (frame == 30) a.Resume();
            if (frame == 60) a.SetDestination({5, 0, 0});
        },
        // Disabled while walking, enabled again, and sent off once more.
        [](NavMeshAgent& a, int frame) {
            if (frame == 0) a.SetDestination({0, 0, -6});
            if (frame == 15) a.SetEnabled(false);
            if (frame == 40) a.SetEnabled(true);
            if (frame == 41) a.SetDestination({3, 0, 6});
        },
    };
    const std::vector<Vector3> crowded = Trail(walker, 150, others, {&early, &late, &flicker});
    ASSERT_EQ(crowded.size(), alone.size());
    for (std::size_t i = 0; i < alone.size(); ++i) {
        ASSERT_EQ(crowded[i].x, alone[i].x) << "frame " << i;
        ASSERT_EQ(crowded[i].z, alone[i].z) << "frame " << i;
    }
}

TEST_F(NavigationWalkersTest, CrowdWalkersWalkOnAsPathFollowersAfterARebuild) {
    Floor();
    nav().settings.steering = NavSteering::Crowd;
    ASSERT_TRUE(nav().Build());
    NavMeshAgent& walker = Agent({-6, 0, -5});
    ASSERT_TRUE(walker.SetDestination({6, 0, 5}));
    test.StepFrames(20);
    const Vector3 before = walker.transform().position();
    nav().settings.steering = NavSteering::PathFollow;
    ASSERT_TRUE(nav().Build());
    test.StepFrames(20);
    EXPECT_GT((walker.transform().position() - before).Magnitude(), 0.3f) << "it walks on after the rebuild";
    for (int i = 0; i < 60 * 10 && (walker.isWalking() || walker.pathPending()); ++i) test.Step();
    EXPECT_FALSE(walker.isWalking());
    EXPECT_LT((walker.transform().position() - Vector3{6, 0, 5}).Magnitude(), 0.2f);
}

}  // namespace
