// The navigation of a world: made on first use, its navmesh built from the world's floors and statics (or its
// layers and tiles taken from a file that holds them). Building is in NavigationBuild.cpp, the files in
// NavigationCache.cpp, carving in NavigationCarving.cpp, the walkers in NavigationAgents.cpp and the queries in
// NavigationQueries.cpp; NavigationSystemImpl.h holds what they share.
#include "platform/navigation/Navigation.h"

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/core/EngineContext.h"
#include "platform/navigation/NavGeometry.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/navigation/NavigationSystemImpl.h"
#include "platform/scene/Time.h"
#include "platform/scene/World.h"

namespace platform {

float NavMeshPath::Length() const {
    float length = 0;
    for (std::size_t i = 1; i < corners.size(); ++i) length += Vector3::Distance(corners[i - 1], corners[i]);
    return length;
}

// ---- the per-world instance ----

struct NavigationState {
    World* world = nullptr;
    std::weak_ptr<NavigationSystem> system;
};
PLATFORM_DEFINE_ENGINE_STATE(NavigationState)

NavigationSystem& NavigationSystem::Of(World& world) {
    NavigationState& slot = world.context().navigation();
    if (auto existing = slot.system.lock(); existing && slot.world == &world) return *existing;
    // The world's navigation phase hook owns the system, so it goes when the world's hooks go, after its objects.
    auto system = std::make_shared<NavigationSystem>(world);
    world.AddPhaseHook(FramePhase::Navigation, [system] { system->Update(Time::deltaTime()); });
    slot.world = &world;
    slot.system = system;
    return *system;
}

NavigationSystem::NavigationSystem(World& world) : impl_(std::make_unique<Impl>()) {
    impl_->world = &world;
    impl_->filter.setIncludeFlags(kWalkFlag);
    impl_->filter.setExcludeFlags(0);
}

NavigationSystem::~NavigationSystem() {
    for (NavMeshAgent* agent : impl_->agents) {
        impl_->KeepFacing(*agent);
        agent->system_ = nullptr;
        agent->crowdIndex_ = -1;
        agent->walking_ = false;
    }
    for (NavMeshObstacle* obstacle : impl_->obstacles) {
        obstacle->system_ = nullptr;
        obstacle->carved_ = false;
        obstacle->ref_ = 0;
    }
}

bool NavigationSystem::Build() {
    Impl& d = *impl_;
    // Walkers leave the old crowd and obstacles the old tile cache; both come back in the next update.
    d.Release();
    d.buildFailed = true;
    const NavMeshBuildSettings s = settings;
    d.built = s;
    NavGeometry geometry;
    if (!geometry.Collect(*d.world, s)) return false;
    const rcConfig cfg = Impl::RecastConfig(s);
    const std::uint64_t key = Impl::BuildKey(geometry, s, cfg);
    const Impl::Layout layout = Impl::LayoutFor(geometry, s, cfg);
    if (!d.CreateTileCache(layout)) return false;
    if (!d.TakeStored(key, cacheFile, bakedResource, layout)) return false;
    // The layers and tiles made here, for the cache file and the shipped one.
    Impl::Made made;
    made.keep = !cacheFile.empty() || keepCarvedTiles;
    d.pendingCache.clear();  // of the build before
    const bool tilesBuilt = d.BuildTiles(geometry, cfg, layout, keepCarvedTiles, made);
    if (!d.CreateQuery(tilesBuilt) || !d.CreateCrowd(s)) return d.BuildFailed();
    d.buildFailed = false;
    d.KeepMade(made, cacheFile, writeCache, keepCarvedTiles);
    // Obstacles that were carving carve again in the next update; walkers rejoin there too.
    return true;
}

NavSteering NavigationSystem::steering() const { return impl_->built.steering; }

}  // namespace platform
