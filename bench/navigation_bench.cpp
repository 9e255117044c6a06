// One navigation phase with agents walking a room with tables (path followers and the crowd), and the
// sphere-overlap query among them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/Physics.h"
#include "platform/scene/World.h"

namespace {

using platform::Vector3;

struct Room {
    platform::World world;
    std::vector<platform::NavMeshAgent*> agents;
    platform::NavigationSystem* nav = nullptr;

    Room(int agentCount, platform::ObstacleAvoidanceType avoidance,
         platform::NavSteering steering = platform::NavSteering::Crowd) {
        platform::NavigationSystem::Of(world).settings.steering = steering;
        auto& floor = world.CreateGameObject("Floor");
        floor.transform().SetPosition({0, -0.05f, 0});
        floor.AddComponent<platform::NavWalkable>().size = {24, 0.1f, 24};
        // A grid of tables carved as obstacles.
        for (int i = 0; i < 16; ++i) {
            auto& table = world.CreateGameObject("Table");
            table.transform().SetPosition({-7.5f + 5 * static_cast<float>(i % 4), 0.5f, -7.5f + 5 * static_cast<float>(i / 4)});
            table.AddComponent<platform::NavMeshObstacle>().size = {1.2f, 1, 1.2f};
        }
        for (int i = 0; i < agentCount; ++i) {
            auto& g = world.CreateGameObject("Guest");
            g.SetLayer("Guest");
            const float a = static_cast<float>(i) * 0.0628f;
            g.transform().SetPosition({10 * std::cos(a), 0, 10 * std::sin(a)});
            auto& agent = g.AddComponent<platform::NavMeshAgent>();
            agent.obstacleAvoidanceType = avoidance;
            g.AddComponent<platform::SphereCollider>().radius = 0.3f;
            agents.push_back(&agent);
        }
        nav = &platform::NavigationSystem::Of(world);
        nav->Build();
        world.Step(1.0f / 60);
        Retarget();
    }
    // Every agent heads for the far side; called whenever they run out of walk.
    void Retarget() {
        for (auto* agent : agents) {
            const Vector3 p = agent->transform().position();
            agent->SetDestination({-p.x, 0, -p.z});
        }
    }
};

// Frames of walking, with everyone sent across the room again whenever they might have run out of walk.
void RoomWalk(benchmark::State& state, Room& room) {
    for (int i = 0; i < 30; ++i) room.nav->Update(1.0f / 60);  // paths found, everyone under way
    int frames = 0;
    for (auto _ : state) {
        room.nav->Update(1.0f / 60);
        if (++frames % 240 == 0) {
            state.PauseTiming();
            room.Retarget();
            for (int i = 0; i < 5; ++i) room.nav->Update(1.0f / 60);
            state.ResumeTiming();
        }
    }
    state.counters["walking"] = room.nav->walkingAgentCount();
}

void BM_CrowdUpdate(benchmark::State& state) {
    Room room(static_cast<int>(state.range(0)), static_cast<platform::ObstacleAvoidanceType>(state.range(1)));
    RoomWalk(state, room);
}
BENCHMARK(BM_CrowdUpdate)->Args({100, 0})->Args({100, 1})->Args({100, 2})->Unit(benchmark::kMicrosecond);

// The default steering: the cost should grow linearly with the walkers. Whenever half of them arrived, all are
// sent off again, and their planning is timed with the walking.
void BM_PathFollowUpdate(benchmark::State& state) {
    Room room(static_cast<int>(state.range(0)), platform::ObstacleAvoidanceType::Low, platform::NavSteering::PathFollow);
    for (int i = 0; i < 30; ++i) room.nav->Update(1.0f / 60);
    double walking = 0;
    for (auto _ : state) {
        if (room.nav->walkingAgentCount() * 2 < static_cast<int>(room.agents.size())) room.Retarget();
        room.nav->Update(1.0f / 60);
        walking += room.nav->walkingAgentCount();
    }
    state.counters["walking"] = walking / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PathFollowUpdate)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

void BM_StandingAgentsCostNothing(benchmark::State& state) {
    Room room(100, platform::ObstacleAvoidanceType::Low);
    for (auto* agent : room.agents) agent->ResetPath();
    for (auto _ : state) room.nav->Update(1.0f / 60);
    state.counters["walking"] = room.nav->walkingAgentCount();
}
BENCHMARK(BM_StandingAgentsCostNothing)->Unit(benchmark::kMicrosecond);

void BM_OverlapSphere(benchmark::State& state) {
    Room room(100, platform::ObstacleAvoidanceType::Low);
    const std::uint32_t mask = platform::LayerMask::GetMask({"Guest"});
    for (auto _ : state) benchmark::DoNotOptimize(platform::Physics::OverlapSphere({0, 0, 0}, 2.0f, mask).size());
}
BENCHMARK(BM_OverlapSphere)->Unit(benchmark::kMicrosecond);

void BM_MoveAlongSurface(benchmark::State& state) {
    Room room(0, platform::ObstacleAvoidanceType::Low);
    Vector3 p{-6, 0, -6};
    for (auto _ : state) {
        const Vector3 next = room.nav->MoveAlongSurface(p, p + Vector3{0.05f, 0, 0.05f});
        p = next.x > 6 ? Vector3{-6, 0, -6} : next;
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_MoveAlongSurface)->Unit(benchmark::kMicrosecond);

}  // namespace
