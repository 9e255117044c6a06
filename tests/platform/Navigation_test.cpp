// Navmesh build, queries, walking agents (path followers and the crowd) and carving obstacles on small scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/EngineComponents.h"
#include "platform/scene/GameObject.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/navigation/Navigation.h"
#include "platform/scene/World.h"
#include "support/TestWorld.h"

namespace {

using platform::GameObject;
using platform::NavigationSystem;
using platform::NavMeshAgent;
using platform::NavMeshHit;
using platform::NavMeshObstacle;
using platform::NavMeshPath;
using platform::NavMeshPathStatus;
using platform::NavSteering;
using platform::Vector3;

class NavigationTest : public ::testing::Test {
protected:
    platform::World& world() { return test.world(); }
    NavigationSystem& nav() { return NavigationSystem::Of(world()); }

    // A floor whose top face is at y = 0.
    void Floor(float minX, float maxX, float minZ, float maxZ) {
        GameObject& g = world().CreateGameObject("Floor");
        g.transform().SetPosition({(minX + maxX) / 2, -0.05f, (minZ + maxZ) / 2});
        g.AddComponent<platform::NavWalkable>().size = {maxX - minX, 0.1f, maxZ - minZ};
    }
    void Wall(Vector3 center, Vector3 size) {
        GameObject& g = world().CreateGameObject("Wall");
        g.transform().SetPosition(center);
        g.AddComponent<platform::NavStatic>().size = size;
    }
    NavMeshAgent& Agent(Vector3 at, float speed = 3.5f) {
        GameObject& g = world().CreateGameObject("Agent");
        g.transform().SetPosition(at);
        auto& agent = g.AddComponent<NavMeshAgent>();
        agent.speed = speed;
        return agent;
    }
    NavMeshObstacle& Obstacle(Vector3 at, Vector3 size, bool onlyStationary) {
        GameObject& g = world().CreateGameObject("Obstacle");
        g.transform().SetPosition(at);
        auto& obstacle = g.AddComponent<NavMeshObstacle>();
        obstacle.size = size;
        obstacle.carveOnlyStationary = onlyStationary;
        return obstacle;
    }
    // A room 12 x 12 split by a wall along x = 0 from z = -4 to 4.
    void RoomWithWall() {
        Floor(-6, 6, -6, 6);
        Wall({0, 1, 0}, {0.4f, 2, 8});
    }
    // Two halves joined by a 1.5 m gap in a wall at x = 0 around z = 0.
    void TwoHalvesWithGap() {
        Floor(-6, 6, -3, 3);
        Wall({0, 1, -1.875f}, {0.4f, 2, 2.25f});
        Wall({0, 1, 1.875f}, {0.4f, 2, 2.25f});
    }
    NavMeshPathStatus PathStatus(Vector3 from, Vector3 to) {
        NavMeshPath path;
        nav().CalculatePath(from, to, path);
        return path.status;
    }
    // Steps until the agent stops walking; false if it never does within the frame limit.
    bool WalkUntilArrived(NavMeshAgent& agent, int maxFrames, std::vector<Vector3>* trail = nullptr) {
        for (int i = 0; i < maxFrames; ++i) {
            test.Step();
            if (trail != nullptr) trail->push_back(agent.transform().position());
            if (!agent.isWalking() && !agent.pathPending()) return true;
        }
        return false;
    }

    test::TestWorld test;
};

// Agent behaviour that holds whichever way walkers are steered.
class NavigationAgentTest : public NavigationTest, public ::testing::WithParamInterface<NavSteering> {
protected:
    NavigationAgentTest() { nav().settings.steering = GetParam(); }
};

std::string NavigationSteeringName(const ::testing::TestParamInfo<NavSteering>& info) {
    return info.param == NavSteering::Crowd ? "Crowd" : "PathFollow";
}

float FlatDistance(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST_F(NavigationTest, BuildNeedsAFloor) {
    Wall({0, 1, 0}, {1, 2, 1});
    EXPECT_FALSE(nav().Build());
    EXPECT_FALSE(nav().built());
    Floor(-2, 2, -2, 2);
    EXPECT_TRUE(nav().Build());
    EXPECT_TRUE(nav().built());
}

TEST_F(NavigationTest, SamplePositionFindsTheNearestWalkablePoint) {
    RoomWithWall();
    NavMeshHit hit;
    ASSERT_TRUE(nav().SamplePosition({-2, 0.5f, 1}, 1.0f, hit));
    EXPECT_NEAR(hit.position.x, -2, 0.05f);
    EXPECT_NEAR(hit.position.y, 0, 0.1f);
    EXPECT_NEAR(hit.position.z, 1, 0.05f);
    // Inside the wall the floor is gone; its edge lies half the wall plus the agent radius away.
    ASSERT_TRUE(nav().SamplePosition({0, 0, 0}, 1.0f, hit));
    EXPECT_NEAR(std::fabs(hit.position.x), 0.5f, 0.12f);
    EXPECT_FALSE(nav().SamplePosition({0, 0, 0}, 0.3f, hit));
    EXPECT_FALSE(nav().SamplePosition({0, 0, 30}, 2.0f, hit));
}

TEST_F(NavigationTest, PathGoesAroundAWall) {
    RoomWithWall();
    NavMeshPath path;
    ASSERT_TRUE(nav().CalculatePath({-3, 0, 0}, {3, 0, 0}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_NEAR(path.corners.back().x, 3, 0.05f);
    // Around the end of the wall at z = +-4 (plus the agent radius), so clearly longer than the straight 6 m.
    EXPECT_GT(path.Length(), 2 * std::hypot(3.0f, 4.3f) - 0.2f);
    EXPECT_LT(path.Length(), 2 * std::hypot(3.0f, 4.3f) + 0.5f);
    for (std::size_t i = 1; i + 1 < path.corners.size(); ++i) {
        EXPECT_GT(std::fabs(path.corners[i].z), 4.0f - 1e-3f) << "corner " << i;
    }
}

TEST_F(NavigationTest, RaycastStopsAtTheWall) {
    RoomWithWall();
    NavMeshHit hit;
    EXPECT_TRUE(nav().Raycast({-3, 0, 0}, {3, 0, 0}, hit));
    EXPECT_TRUE(hit.hit);
    EXPECT_NEAR(hit.position.x, -0.5f, 0.12f);
    EXPECT_NEAR(hit.distance, 2.5f, 0.12f);
    EXPECT_FALSE(nav().Raycast({-3, 0, 5}, {3, 0, 5}, hit)) << "past the wall's end the line is free";
}

TEST_F(NavigationTest, MoveAlongSurfaceSlidesAlongAWall) {
    RoomWithWall();
    // Free step: arrives where asked.
    Vector3 free = nav().MoveAlongSurface({-3, 0, 0}, {-2.5f, 0, 0.2f});
    EXPECT_NEAR(free.x, -2.5f, 1e-3f);
    EXPECT_NEAR(free.z, 0.2f, 1e-3f);
    // A step into the wall keeps the x side and slides along z.
    Vector3 slid = nav().MoveAlongSurface({-0.8f, 0, 0}, {0.6f, 0, 0.5f});
    EXPECT_LT(slid.x, -0.38f) << "must not pass through the wall";
    EXPECT_GT(slid.x, -0.62f);
    EXPECT_NEAR(slid.z, 0.5f, 0.05f);
    EXPECT_NEAR(slid.y, 0, 0.1f);
}

// A walker stepped at 60 frames a second, 5 m/s, the way the player's joystick moves it.
struct SlideWalker {
    static constexpr float kSpeed = 5.0f;
    static constexpr float kDt = 1.0f / 60.0f;
    NavigationSystem& nav;
    Vector3 at;
    // Steps along dir for frames frames; the positions after each.
    std::vector<Vector3> Walk(Vector3 dir, int frames) {
        std::vector<Vector3> trail;
        for (int i = 0; i < frames; ++i) {
            at = nav.MoveAlongSurface(at, at + dir * (kSpeed * kDt));
            trail.push_back(at);
        }
        return trail;
    }
};

// What the walker slides along: its face towards -x lies at faceX, from z = -halfZ to halfZ.
struct SlideSurface {
    const char* name;
    enum Kind { Wall, CarvedBox } kind;
    // Off the navmesh's cells on purpose: the simplified edges then lean a little off the face.
    float faceX;
    float halfZ;
};

class NavigationSlideTest : public NavigationTest, public ::testing::WithParamInterface<SlideSurface> {
protected:
    void SetUp() override {
        const SlideSurface& s = GetParam();
        Floor(-6, 6, -6, 6);
        const float depth = 0.93f;
        if (s.kind == SlideSurface::Wall) {
            Wall({s.faceX + depth / 2, 1, 0}, {depth, 2, 2 * s.halfZ});
        } else {
            Obstacle({s.faceX + depth / 2, 0.5f, 0}, {depth, 1, 2 * s.halfZ}, false);
        }
        nav().Build();
        test.StepFrames(2);  // carving lands in a navigation phase
    }
    // The walker's x where it stands against the face: half a step's worth of pushing first.
    SlideWalker AtTheFace(float z) {
        SlideWalker w{nav(), {GetParam().faceX - 1.0f, 0, z}};
        w.Walk({1, 0, 0}, 30);
        return w;
    }
};

// Slanting at the face at each angle, the walker glides along it at least at its speed times the share of its
// direction that runs along the face, and never into it.
TEST_P(NavigationSlideTest, SlidesAtTheShareOfItsSpeedAlongTheFace) {
    const SlideSurface& s = GetParam();
    const float radius = nav().settings.agentRadius;
    for (float degrees : {10.0f, 20.0f, 30.0f, 45.0f, 60.0f, 75.0f, 84.0f}) {
        for (float sign : {1.0f, -1.0f}) {
            SCOPED_TRACE(::testing::Message() << degrees << " degrees into the face, along z " << sign);
            SlideWalker w = AtTheFace(-sign * s.halfZ * 0.3f);
            EXPECT_NEAR(w.at.x, s.faceX - radius, 0.15f) << "stands at the face";
            const float a = degrees * 3.14159265f / 180;
            const Vector3 dir{std::sin(a), 0, sign * std::cos(a)};
            // Timed while it is beside the face.
            float along = 0, seconds = 0;
            Vector3 last = w.at;
            for (const Vector3& p : w.Walk(dir, 60)) {
                if (std::fabs(p.z) < s.halfZ * 0.8f) {
                    EXPECT_LT(p.x, s.faceX - radius + 0.15f) << "into the face";
                    along += (p.z - last.z) * sign;
                    seconds += SlideWalker::kDt;
                }
                last = p;
            }
            ASSERT_GT(seconds, 0.05f);
            EXPECT_GE(along / seconds, SlideWalker::kSpeed * std::cos(a) - 0.15f) << "over " << seconds << " s";
        }
    }
}

// Straight at the face: the walker stays where it stands, without a quiver.
TEST_P(NavigationSlideTest, StraightIntoTheFaceStandsStill) {
    SlideWalker w = AtTheFace(0);
    const Vector3 start = w.at;
    EXPECT_LT(start.x, GetParam().faceX);
    for (const Vector3& p : w.Walk({1, 0, 0}, 60)) {
        EXPECT_NEAR(p.x, start.x, 1e-3f);
        EXPECT_NEAR(p.z, start.z, 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(Faces, NavigationSlideTest,
                         ::testing::Values(SlideSurface{"Wall", SlideSurface::Wall, 0.37f, 3.0f},
                                           SlideSurface{"ShortWall", SlideSurface::Wall, 0.37f, 0.4f},
                                           SlideSurface{"ShortWallOffTheCells", SlideSurface::Wall, 0.263f, 0.43f},
                                           SlideSurface{"WallOnTheCells", SlideSurface::Wall, 0.5f, 3.0f},
                                           SlideSurface{"CarvedBox", SlideSurface::CarvedBox, 0.37f, 2.6f},
                                           SlideSurface{"CarvedBoxOffTheCells", SlideSurface::CarvedBox, 0.213f, 2.6f}),
                         [](const ::testing::TestParamInfo<SlideSurface>& info) { return std::string(info.param.name); });

// Round a carved post: slanting at it the walker glides round at the share of its speed along the curve where it
// touches, and never inside it.
TEST_F(NavigationTest, SlidesRoundARoundObstacle) {
    Floor(-6, 6, -6, 6);
    const Vector3 post{0.23f, 0, 0.11f};
    NavMeshObstacle& obstacle = Obstacle(post + Vector3{0, 1, 0}, {1, 1, 1}, false);
    obstacle.shape = platform::NavMeshObstacleShape::Capsule;
    obstacle.radius = 0.6f;
    obstacle.height = 2;
    nav().Build();
    test.StepFrames(2);
    const float reach = obstacle.radius + nav().settings.agentRadius;
    for (float offset : {0.2f, 0.5f, 0.8f}) {
        SCOPED_TRACE(::testing::Message() << "passing " << offset << " off the middle");
        SlideWalker w{nav(), post + Vector3{-3, 0, offset}};
        float owed = 0, done = 0;
        Vector3 last = w.at;
        for (const Vector3& p : w.Walk({1, 0, 0}, 90)) {
            const Vector3 out{p.x - post.x, 0, p.z - post.z};
            const float distance = out.Magnitude();
            EXPECT_GT(distance, reach - 0.15f) << "inside the post";
            if (distance < reach + 0.05f) {  // touching: the share along the curve there
                const Vector3 tangent{-out.z / distance, 0, out.x / distance};
                owed += SlideWalker::kSpeed * SlideWalker::kDt * std::fabs(tangent.x);
                done += FlatDistance(p, last);
            }
            last = p;
        }
        EXPECT_GT(owed, 0) << "never touched the post";
        EXPECT_GE(done, owed - 0.05f);
        EXPECT_GT(w.at.x, post.x + reach) << "got past it";
    }
}

TEST_F(NavigationTest, MoveAlongSurfaceWithoutNavmeshIsUnconstrained) {
    const Vector3 to{5, 0, 5};
    EXPECT_EQ(nav().MoveAlongSurface({0, 0, 0}, to), to);
}

TEST_P(NavigationAgentTest, AgentWalksAroundTheWallAndStopsWithinStoppingDistance) {
    RoomWithWall();
    struct Case {
        float stoppingDistance;
    };
    const Case cases[] = {{0.0f}, {0.5f}, {1.2f}};
    float z = -1;
    for (const Case& c : cases) {
        NavMeshAgent& agent = Agent({-3, 0, z});
        agent.stoppingDistance = c.stoppingDistance;
        const Vector3 target{3, 0, z};
        ASSERT_TRUE(agent.SetDestination(target));
        EXPECT_TRUE(agent.pathPending()) << "the path comes in the next navigation phase";
        std::vector<Vector3> trail;
        ASSERT_TRUE(WalkUntilArrived(agent, 60 * 10, &trail)) << "stoppingDistance " << c.stoppingDistance;
        const Vector3 end = agent.transform().position();
        const float left = FlatDistance(end, target);
        EXPECT_LE(left, c.stoppingDistance + 0.07f) << "stoppingDistance " << c.stoppingDistance;
        if (c.stoppingDistance > 0) {
            EXPECT_GE(left, c.stoppingDistance - 0.2f);
        }
        EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::PathComplete);
        EXPECT_FALSE(agent.pathPending());
        EXPECT_NEAR(agent.remainingDistance(), left, 0.05f);
        EXPECT_EQ(agent.velocity(), Vector3{});
        for (const Vector3& p : trail) {
            // Distance from the wall's footprint (0.4 x 8 around the origin) never below the agent's radius.
            const float dx = std::max(std::fabs(p.x) - 0.2f, 0.0f), dz = std::max(std::fabs(p.z) - 4.0f, 0.0f);
            ASSERT_GT(std::hypot(dx, dz), 0.25f) << "walked into the wall at " << p.x << ", " << p.z;
        }
        agent.gameObject().SetActive(false);
        z += 1;
    }
}

TEST_P(NavigationAgentTest, AgentWritesItsPositionBackEveryFrameAndFacesItsWay) {
    Floor(-6, 6, -6, 6);
    NavMeshAgent& agent = Agent({-4, 0, 0}, 2.0f);
    ASSERT_TRUE(agent.SetDestination({4, 0, 0}));
    test.StepFrames(3);
    float lastX = agent.transform().position().x;
    for (int i = 0; i < 30; ++i) {
        test.Step();
        const float x = agent.transform().position().x;
        EXPECT_GT(x, lastX) << "frame " << i;
        lastX = x;
    }
    EXPECT_GT(agent.velocity().x, 1.0f);
    EXPECT_LE(agent.velocity().Magnitude(), 2.0f + 1e-3f) << "never faster than its speed";
    EXPECT_GT(agent.transform().forward().x, 0.95f);
    EXPECT_TRUE(agent.isWalking());
    EXPECT_GT(agent.remainingDistance(), 4.0f);
}

TEST_P(NavigationAgentTest, OnlyWalkersCount) {
    Floor(-6, 6, -6, 6);
    NavMeshAgent& a = Agent({-4, 0, -2});
    NavMeshAgent& b = Agent({-4, 0, 2});
    Agent({0, 0, 0});  // never given a destination
    test.Step();
    EXPECT_EQ(nav().walkingAgentCount(), 0);
    a.SetDestination({4, 0, -2});
    b.SetDestination({4, 0, 2});
    EXPECT_EQ(nav().walkingAgentCount(), 2);
    test.StepFrames(10);
    b.SetEnabled(false);
    EXPECT_EQ(nav().walkingAgentCount(), 1) << "a disabled agent stops walking";
    const Vector3 frozen = b.transform().position();
    test.StepFrames(10);
    EXPECT_EQ(b.transform().position(), frozen);
    EXPECT_FALSE(b.SetDestination({0, 0, 0})) << "a disabled agent takes no destination";
    a.Stop();
    EXPECT_TRUE(a.isStopped());
    EXPECT_EQ(nav().walkingAgentCount(), 0) << "a stopped agent does not walk";
    const Vector3 stoppedAt = a.transform().position();
    test.StepFrames(10);
    EXPECT_EQ(a.transform().position(), stoppedAt);
    a.Resume();
    ASSERT_TRUE(WalkUntilArrived(a, 60 * 10));
    EXPECT_LT(FlatDistance(a.transform().position(), {4, 0, -2}), 0.1f) << "within one step";
    EXPECT_EQ(nav().walkingAgentCount(), 0) << "an agent that arrived stands";
}

TEST_P(NavigationAgentTest, AgentsLeavingAndJoiningMidWalkEachReachTheirOwnDestination) {
    Floor(-6, 6, -6, 6);
    // Six walkers on rows of their own; two leave halfway, one more joins while they are away, and the two come
    // back with destinations of their own.
    struct Walk {
        Vector3 from, to;
    };
    std::vector<Walk> walks;
    for (int i = 0; i < 6; ++i) walks.push_back({{-4, 0, -5.0f + 2.0f * i}, {4, 0, -5.0f + 2.0f * i}});
    std::vector<NavMeshAgent*> agents;
    for (const Walk& w : walks) agents.push_back(&Agent(w.from));
    for (std::size_t i = 0; i < agents.size(); ++i) ASSERT_TRUE(agents[i]->SetDestination(walks[i].to));
    test.StepFrames(20);
    for (std::size_t away : {1u, 3u}) {
        agents[away]->SetEnabled(false);
        EXPECT_EQ(agents[away]->velocity(), Vector3{}) << "agent " << away << " stands while disabled";
    }
    walks.push_back({{4, 0, 0}, {-4, 0, 0}});
    agents.push_back(&Agent(walks.back().from));
    ASSERT_TRUE(agents.back()->SetDestination(walks.back().to));
    test.StepFrames(10);
    EXPECT_GT(agents.back()->velocity().Magnitude(), 0.5f) << "the one that joined walks";
    for (std::size_t away : {1u, 3u}) {
        agents[away]->SetEnabled(true);
        walks[away].to = {-4, 0, walks[away].from.z};
        ASSERT_TRUE(agents[away]->SetDestination(walks[away].to));
    }
    for (int frame = 0; frame < 60 * 10 && nav().walkingAgentCount() > 0; ++frame) test.Step();
    EXPECT_EQ(nav().walkingAgentCount(), 0);
    for (std::size_t i = 0; i < agents.size(); ++i) {
        EXPECT_LT(FlatDistance(agents[i]->transform().position(), walks[i].to), 0.1f) << "agent " << i;
        EXPECT_EQ(agents[i]->velocity(), Vector3{}) << "agent " << i;
    }
}

TEST_P(NavigationAgentTest, DestinationAtItsOwnPositionStopsTheAgentAtOnce) {
    Floor(-6, 6, -6, 6);
    NavMeshAgent& agent = Agent({-4, 0, 0});
    agent.SetDestination({4, 0, 0});
    test.StepFrames(20);
    const Vector3 here = agent.transform().position();
    ASSERT_TRUE(agent.SetDestination(here));
    test.StepFrames(2);
    EXPECT_FALSE(agent.isWalking());
    EXPECT_LT(FlatDistance(agent.transform().position(), here), 0.1f);
}

TEST_P(NavigationAgentTest, UnreachableDestinations) {
    Floor(-6, 6, -3, 3);
    Floor(8, 10, -1, 1);  // an island two metres off
    NavMeshAgent& agent = Agent({-4, 0, 0});
    EXPECT_FALSE(agent.SetDestination({0, 0, 40})) << "no navmesh anywhere near";
    EXPECT_FALSE(agent.hasDestination());
    EXPECT_FALSE(agent.isWalking());

    ASSERT_TRUE(agent.SetDestination({9, 0, 0}));
    ASSERT_TRUE(WalkUntilArrived(agent, 60 * 10)) << "a partial path still ends";
    EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::PathPartial);
    EXPECT_FALSE(agent.pathPending());
    EXPECT_GT(agent.transform().position().x, 4.8f) << "stops near the reachable point nearest the goal";
    EXPECT_LE(agent.remainingDistance(), agent.radius * 2 + 0.1f) << "measured to the end of the partial path";
    EXPECT_EQ(PathStatus({-4, 0, 0}, {9, 0, 0}), NavMeshPathStatus::PathPartial);
}

TEST_F(NavigationTest, CarvedObstacleClosesAGapAndRemovingItOpensItAgain) {
    TwoHalvesWithGap();
    const Vector3 left{-4, 0, 0}, right{4, 0, 0};
    ASSERT_EQ(PathStatus(left, right), NavMeshPathStatus::PathComplete);

    NavMeshObstacle& plug = Obstacle({0, 0.5f, 0}, {1, 1, 1.6f}, false);
    test.Step();
    EXPECT_TRUE(plug.isCarved());
    EXPECT_EQ(nav().carvedObstacleCount(), 1);
    EXPECT_EQ(PathStatus(left, right), NavMeshPathStatus::PathPartial);

    plug.SetEnabled(false);
    test.Step();
    EXPECT_FALSE(plug.isCarved());
    EXPECT_EQ(PathStatus(left, right), NavMeshPathStatus::PathComplete);

    plug.SetEnabled(true);
    test.Step();
    EXPECT_EQ(PathStatus(left, right), NavMeshPathStatus::PathPartial);
    GameObject::Destroy(plug.gameObject());
    test.Step();  // destroyed at the end of this frame
    test.Step();
    EXPECT_EQ(nav().carvedObstacleCount(), 0);
    EXPECT_EQ(PathStatus(left, right), NavMeshPathStatus::PathComplete);
}

TEST_P(NavigationAgentTest, AgentWalksThroughTheGapOnceItOpens) {
    TwoHalvesWithGap();
    NavMeshObstacle& plug = Obstacle({0, 0.5f, 0}, {1, 1, 1.6f}, false);
    NavMeshAgent& agent = Agent({-4, 0, 0});
    test.Step();
    ASSERT_TRUE(agent.SetDestination({4, 0, 0}));
    ASSERT_TRUE(WalkUntilArrived(agent, 60 * 10));
    EXPECT_LT(agent.transform().position().x, 0) << "blocked on the left side";
    plug.gameObject().SetActive(false);
    test.Step();
    ASSERT_TRUE(agent.SetDestination({4, 0, 0}));
    ASSERT_TRUE(WalkUntilArrived(agent, 60 * 10));
    EXPECT_LT(FlatDistance(agent.transform().position(), {4, 0, 0}), 0.1f) << "within one step";
    EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::PathComplete);
}

TEST_F(NavigationTest, CarveOnlyStationaryWaitsUntilTheObstacleStandsStill) {
    TwoHalvesWithGap();
    NavMeshObstacle& plug = Obstacle({-3, 0.5f, 0}, {1, 1, 1.6f}, true);
    test.Step();
    EXPECT_TRUE(plug.isCarved()) << "still since it appeared";
    // Sliding into the gap: its hole is lifted while it moves.
    for (int i = 1; i <= 15; ++i) {
        plug.transform().SetPosition({-3 + 0.2f * static_cast<float>(i), 0.5f, 0});
        test.Step();
        EXPECT_FALSE(plug.isCarved()) << "frame " << i;
    }
    EXPECT_EQ(PathStatus({-4, 0, 0}, {4, 0, 0}), NavMeshPathStatus::PathComplete);
    test.StepFrames(25);  // still for 25 frames < 0.5 s
    EXPECT_FALSE(plug.isCarved());
    test.StepFrames(10);
    EXPECT_TRUE(plug.isCarved());
    EXPECT_EQ(PathStatus({-4, 0, 0}, {4, 0, 0}), NavMeshPathStatus::PathPartial);
    // Small jitters under the threshold do not lift the hole.
    plug.transform().SetPosition({0.05f, 0.5f, 0.05f});
    test.Step();
    EXPECT_TRUE(plug.isCarved());
}

TEST_F(NavigationTest, CylinderObstacleCarvesARoundHole) {
    Floor(-6, 6, -6, 6);
    NavMeshObstacle& pillar = Obstacle({0, 1, 0}, {1, 1, 1}, false);
    pillar.shape = platform::NavMeshObstacleShape::Capsule;
    pillar.radius = 1.0f;
    pillar.height = 2.0f;
    test.Step();
    ASSERT_TRUE(pillar.isCarved());
    NavMeshHit hit;
    EXPECT_FALSE(nav().SamplePosition({0, 0, 0}, 1.0f, hit)) << "the centre is 1.3 m from any floor";
    ASSERT_TRUE(nav().SamplePosition({0, 0, 0}, 2.0f, hit));
    EXPECT_NEAR(FlatDistance(hit.position, {0, 0, 0}), 1.3f, 0.2f);
}

TEST_P(NavigationAgentTest, WarpMovesTheAgentOntoTheNavmesh) {
    RoomWithWall();
    NavMeshAgent& agent = Agent({-3, 0, 0});
    EXPECT_TRUE(agent.Warp({2, 0.4f, 1}));
    EXPECT_NEAR(agent.transform().position().x, 2, 0.05f);
    EXPECT_NEAR(agent.transform().position().y, 0, 0.1f);
    EXPECT_FALSE(agent.Warp({2, 0, 40}));
    EXPECT_NEAR(agent.transform().position().x, 2, 0.05f) << "a failed warp leaves it where it was";
}

// Many agents crossing each other: the same inputs give bit-identical positions.
std::uint64_t CrossingRunHash(NavSteering steering) {
    test::TestWorld test;
    platform::World& world = test.world();
    NavigationSystem::Of(world).settings.steering = steering;
    GameObject& floor = world.CreateGameObject("Floor");
    floor.transform().SetPosition({0, -0.05f, 0});
    floor.AddComponent<platform::NavWalkable>().size = {16, 0.1f, 16};
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 16; ++i) {
        GameObject& g = world.CreateGameObject("Agent");
        const float angle = static_cast<float>(i) * 0.3926991f;
        g.transform().SetPosition({6 * std::cos(angle), 0, 6 * std::sin(angle)});
        agents.push_back(&g.AddComponent<NavMeshAgent>());
    }
    for (int i = 0; i < 16; ++i) {
        const Vector3 p = agents[static_cast<std::size_t>(i)]->transform().position();
        agents[static_cast<std::size_t>(i)]->SetDestination({-p.x, 0, -p.z});
    }
    std::uint64_t hash = 1469598103934665603ull;
    for (int frame = 0; frame < 240; ++frame) {
        test.Step();
        for (const NavMeshAgent* a : agents) {
            const Vector3 p = a->transform().position();
            for (float v : {p.x, p.y, p.z}) {
                hash ^= std::bit_cast<std::uint32_t>(v);
                hash *= 1099511628211ull;
            }
        }
    }
    return hash;
}

TEST(NavigationDeterminism, SameInputsGiveTheSamePositions) {
    for (NavSteering steering : {NavSteering::PathFollow, NavSteering::Crowd}) {
        const std::uint64_t first = CrossingRunHash(steering);
        const std::uint64_t second = CrossingRunHash(steering);
        EXPECT_EQ(first, second) << "steering " << static_cast<int>(steering);
    }
}

TEST_P(NavigationAgentTest, SceneDataCarriesAgentObstacleAndFloorSettings) {
    platform::RegisterEngineComponents(world().registry());
    const auto scene = nlohmann::ordered_json::parse(R"({
      "objects": [
        {"name": "Floor", "position": [0, -0.05, 0],
         "components": [{"type": "NavWalkable", "size": [10, 0.1, 10]}]},
        {"name": "Pillar", "position": [2, 1, 2],
         "components": [{"type": "NavStatic", "size": [1, 2, 1]}]},
        {"name": "Seat", "position": [-2, 0.5, -2],
         "components": [{"type": "NavMeshObstacle", "shape": 1, "size": [1, 1, 1], "carveOnlyStationary": false}]},
        {"name": "Guest", "position": [-4, 0, 4],
         "components": [{"type": "NavMeshAgent", "speed": 2.5, "stoppingDistance": 0.25, "avoidancePriority": 7,
                         "acceleration": 20, "radius": 0.25}]}
      ]
    })");
    ASSERT_TRUE(world().LoadSceneJson(scene, "nav scene").ok);
    ASSERT_TRUE(nav().Build());
    auto* agent = GameObject::Find("Guest")->GetComponent<NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_FLOAT_EQ(agent->speed, 2.5f);
    EXPECT_FLOAT_EQ(agent->stoppingDistance, 0.25f);
    EXPECT_EQ(agent->avoidancePriority, 7);
    auto* seat = GameObject::Find("Seat")->GetComponent<NavMeshObstacle>();
    ASSERT_NE(seat, nullptr);
    EXPECT_FALSE(seat->carveOnlyStationary);
    test.Step();
    EXPECT_TRUE(seat->isCarved());
    NavMeshHit hit;
    EXPECT_FALSE(nav().SamplePosition({2, 0, 2}, 0.4f, hit))
        << "the static pillar is cut out; found " << hit.position.x << ", " << hit.position.y << ", " << hit.position.z;
    EXPECT_FALSE(nav().SamplePosition({-2, 0, -2}, 0.4f, hit)) << "the seat's obstacle is carved";
    ASSERT_TRUE(agent->SetDestination({4, 0, -4}));
    ASSERT_TRUE(WalkUntilArrived(*agent, 60 * 10));
    EXPECT_LE(FlatDistance(agent->transform().position(), {4, 0, -4}), 0.25f + 0.05f);
}

TEST_P(NavigationAgentTest, SpeedsUpAtItsAccelerationAndFollowsSpeedChanges) {
    Floor(-8, 8, -3, 3);
    NavMeshAgent& agent = Agent({-7, 0, 0}, 3.0f);
    agent.acceleration = 6.0f;
    ASSERT_TRUE(agent.SetDestination({7, 0, 0}));
    float lastSpeed = 0;
    for (int i = 0; i < 20; ++i) {
        test.Step();
        const float speed = agent.velocity().Magnitude();
        EXPECT_LE(speed, lastSpeed + 6.0f / 60 + 0.02f) << "frame " << i;
        lastSpeed = speed;
    }
    test.StepFrames(60);
    EXPECT_NEAR(agent.velocity().Magnitude(), 3.0f, 0.05f) << "at full speed after a second";
    agent.speed = 1.0f;
    test.StepFrames(60);
    EXPECT_LE(agent.velocity().Magnitude(), 1.0f + 1e-3f);
    EXPECT_GT(agent.velocity().Magnitude(), 0.9f);
}

TEST_P(NavigationAgentTest, MovedByGameCodeWalksOnFromWhereItWasPut) {
    RoomWithWall();
    NavMeshAgent& agent = Agent({-3, 0, 0});
    ASSERT_TRUE(agent.SetDestination({3, 0, -1}));
    test.StepFrames(10);
    agent.transform().SetPosition({2, 0, 3});  // already past the wall
    std::vector<Vector3> trail;
    ASSERT_TRUE(WalkUntilArrived(agent, 60 * 5, &trail));
    EXPECT_LT(FlatDistance(agent.transform().position(), {3, 0, -1}), 0.1f);
    for (const Vector3& p : trail) ASSERT_GT(p.x, 0.4f) << "went back round the wall";
}

// Carving changes the navmesh under walking agents: they plan again and respect the new shape.
TEST_P(NavigationAgentTest, WalkersPlanAgainWhenCarvingChanges) {
    TwoHalvesWithGap();
    NavMeshObstacle& plug = Obstacle({0, 0.5f, 0}, {1, 1, 1.6f}, false);
    plug.SetEnabled(false);
    NavMeshAgent& agent = Agent({-5, 0, 0}, 2.0f);
    test.Step();
    // Under way through the open gap, then the gap is plugged: it stops on its side.
    ASSERT_TRUE(agent.SetDestination({4, 0, 0}));
    test.StepFrames(30);
    ASSERT_TRUE(agent.isWalking());
    ASSERT_LT(agent.transform().position().x, -2.5f);
    plug.SetEnabled(true);
    ASSERT_TRUE(WalkUntilArrived(agent, 60 * 10));
    EXPECT_LT(agent.transform().position().x, -0.3f);
    EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::PathPartial);
    // Heading for the plugged gap from afar, then the plug is lifted: it walks through.
    ASSERT_TRUE(agent.Warp({-5, 0, 0}));
    ASSERT_TRUE(agent.SetDestination({4, 0, 0}));
    test.StepFrames(30);
    ASSERT_TRUE(agent.isWalking());
    plug.SetEnabled(false);
    ASSERT_TRUE(WalkUntilArrived(agent, 60 * 10));
    EXPECT_LT(FlatDistance(agent.transform().position(), {4, 0, 0}), 0.1f);
    EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::PathComplete);
}

INSTANTIATE_TEST_SUITE_P(Steering, NavigationAgentTest, ::testing::Values(NavSteering::PathFollow, NavSteering::Crowd),
                         NavigationSteeringName);

TEST_F(NavigationTest, SteeringIsChosenAtBuild) {
    Floor(-6, 6, -3, 3);
    ASSERT_TRUE(nav().Build());
    EXPECT_EQ(nav().steering(), NavSteering::PathFollow) << "path following by default";
    nav().settings.steering = NavSteering::Crowd;
    EXPECT_EQ(nav().steering(), NavSteering::PathFollow) << "until the next build";
    ASSERT_TRUE(nav().Build());
    EXPECT_EQ(nav().steering(), NavSteering::Crowd);
}

// Two walkers head-on along one line: path followers keep their lines and pass through each other, the crowd
// steers them apart.
struct NavigationHeadOnRun {
    float largestSideStep = 0;
    float closest = 1e9f;
    bool bothArrived = false;
};

NavigationHeadOnRun NavigationRunHeadOn(NavSteering steering) {
    test::TestWorld test;
    platform::World& world = test.world();
    NavigationSystem::Of(world).settings.steering = steering;
    GameObject& floor = world.CreateGameObject("Floor");
    floor.transform().SetPosition({0, -0.05f, 0});
    floor.AddComponent<platform::NavWalkable>().size = {12, 0.1f, 6};
    NavMeshAgent* agents[2];
    for (int i = 0; i < 2; ++i) {
        GameObject& g = world.CreateGameObject("Agent");
        g.transform().SetPosition({i == 0 ? -4.0f : 4.0f, 0, 0});
        agents[i] = &g.AddComponent<NavMeshAgent>();
        agents[i]->speed = 2.0f;
    }
    agents[0]->SetDestination({4, 0, 0});
    agents[1]->SetDestination({-4, 0, 0});
    NavigationHeadOnRun run;
    for (int frame = 0; frame < 60 * 8; ++frame) {
        test.Step();
        const Vector3 a = agents[0]->transform().position(), b = agents[1]->transform().position();
        run.largestSideStep = std::max({run.largestSideStep, std::fabs(a.z), std::fabs(b.z)});
        run.closest = std::min(run.closest, FlatDistance(a, b));
        if (!agents[0]->isWalking() && !agents[1]->isWalking()) {
            run.bothArrived = true;
            break;
        }
    }
    return run;
}

TEST(NavigationSteering, PathFollowersPassThroughEachOtherTheCrowdAvoids) {
    const NavigationHeadOnRun follow = NavigationRunHeadOn(NavSteering::PathFollow);
    EXPECT_TRUE(follow.bothArrived);
    EXPECT_LT(follow.largestSideStep, 1e-3f) << "no avoidance: each keeps its straight line";
    EXPECT_LT(follow.closest, 0.1f) << "they meet in the middle";
    const NavigationHeadOnRun crowd = NavigationRunHeadOn(NavSteering::Crowd);
    EXPECT_GT(crowd.largestSideStep, 0.1f) << "the crowd steers them aside";
    EXPECT_GT(crowd.closest, 0.3f);
}

}  // namespace
