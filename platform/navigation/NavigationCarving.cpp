// Carving: obstacles registered while enabled, their holes cut into the tile cache while they stand still and lifted
// while they move, and the tile cache that the holes are cut in.
#include "platform/navigation/NavigationSystemImpl.h"

#include <DetourStatus.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/scene/Transform.h"

namespace platform {

namespace {

float YawRadians(Quaternion rotation) {
    const Vector3 f = rotation * Vector3::Forward();
    return std::atan2(f.x, f.z);
}

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

bool Carve(dtTileCache& cache, const NavMeshObstacle& o, const NavMeshBuildSettings& s, dtObstacleRef& ref) {
    const Transform& t = o.transform();
    const Vector3 scale = t.lossyScale();
    const Vector3 c = t.TransformPoint(o.center);
    // Walkers keep their radius off the obstacle, as they do from walls. Obstacles stand on the floor: reach a
    // little below it so the floor's cells are always inside.
    const float below = s.agentClimb + s.cellHeight * 2;
    dtStatus status;
    if (o.shape == NavMeshObstacleShape::Box) {
        const Vector3 h = Vector3::Scale(o.size, scale) * 0.5f;
        const float halfY = std::fabs(h.y) + below * 0.5f;
        const float center[3] = {c.x, c.y - below * 0.5f, c.z};
        const float half[3] = {std::fabs(h.x) + s.agentRadius, halfY, std::fabs(h.z) + s.agentRadius};
        status = cache.addBoxObstacle(center, half, YawRadians(t.rotation()), &ref);
    } else {
        const float r = o.radius * MaxAbs(scale.x, scale.z) + s.agentRadius;
        const float h = std::fabs(o.height * scale.y);
        const float base[3] = {c.x, c.y - h * 0.5f - below, c.z};
        status = cache.addObstacle(base, r, h + below, &ref);
    }
    return dtStatusSucceed(status);
}

}  // namespace

bool NavigationSystem::Impl::CreateTileCache(const Layout& layout) {
    tileCache.reset(dtAllocTileCache());
    if (!tileCache || dtStatusFailed(tileCache->init(&layout.tileCache, &allocator, &compressor, &meshProcess))) {
        Log::Error("Navigation: tile cache set-up failed");
        tileCache.reset();
        return false;
    }
    navMesh.reset(dtAllocNavMesh());
    if (!navMesh || dtStatusFailed(navMesh->init(&layout.navMesh))) {
        Log::Error("Navigation: navmesh set-up failed");
        navMesh.reset();
        tileCache.reset();
        return false;
    }
    return true;
}

void NavigationSystem::AddObstacle(NavMeshObstacle& obstacle) {
    obstacle.system_ = this;
    obstacle.carved_ = false;
    obstacle.ref_ = 0;
    obstacle.placed_ = false;
    obstacle.moving_ = false;
    obstacle.stillTime_ = 0;
    impl_->obstacles.push_back(&obstacle);
}

void NavigationSystem::RemoveObstacle(NavMeshObstacle& obstacle) {
    Impl& d = *impl_;
    if (obstacle.carved_ && d.tileCache) {
        d.tileCache->removeObstacle(obstacle.ref_);
        d.cacheDirty = true;
    }
    obstacle.carved_ = false;
    obstacle.ref_ = 0;
    auto& list = d.obstacles;
    list.erase(std::remove(list.begin(), list.end(), &obstacle), list.end());
    obstacle.system_ = nullptr;
}

int NavigationSystem::carvedObstacleCount() const {
    int count = 0;
    for (const NavMeshObstacle* o : impl_->obstacles) count += o->carved_ ? 1 : 0;
    return count;
}

bool NavigationSystem::UpdateCarving(float dt) {
    Impl& d = *impl_;
    // Carving: lift holes of moving obstacles, cut holes of still ones; the tile cache rebuilds touched tiles.
    bool changed = d.cacheDirty;
    d.cacheDirty = false;
    for (int round = 0; round < 8; ++round) {
        bool waiting = false;
        for (NavMeshObstacle* o : d.obstacles) {
            const bool wanted = o->carving;
            const Transform& t = o->transform();
            const Vector3 p = t.position();
            const Vector3 sc = t.lossyScale();
            const Quaternion r = t.rotation();
            // Most obstacles stand exactly where they were carved: that is no move, without the measures (a
            // transform's rotation is normalized, so its angle to itself is a rounding's worth, far below the degree).
            const bool same = p == o->carvedPosition_ && sc == o->carvedScale_ && r == o->carvedRotation_ &&
                              o->carvingMoveThreshold >= 0;
            const bool moved = o->placed_ && !same &&
                               (Vector3::Distance(p, o->carvedPosition_) > o->carvingMoveThreshold ||
                                Vector3::Distance(sc, o->carvedScale_) > 1e-3f ||
                                Quaternion::Angle(r, o->carvedRotation_) > 1.0f);
            if (round == 0) {
                if (!o->placed_ || moved) {
                    o->carvedPosition_ = p;
                    o->carvedScale_ = sc;
                    o->carvedRotation_ = r;
                    if (o->placed_) {
                        o->stillTime_ = 0;
                        o->moving_ = true;
                    }
                    o->placed_ = true;
                    if (o->carved_) {
                        d.tileCache->removeObstacle(o->ref_);
                        o->carved_ = false;
                        o->ref_ = 0;
                        changed = true;
                    }
                } else {
                    o->stillTime_ += dt;
                }
            }
            if (o->carved_ && !wanted) {
                d.tileCache->removeObstacle(o->ref_);
                o->carved_ = false;
                o->ref_ = 0;
                changed = true;
            }
            if (o->moving_ && o->stillTime_ >= o->carvingTimeToStationary) o->moving_ = false;
            // One that has not moved since it was enabled counts as still.
            const bool still = !o->carveOnlyStationary || !o->moving_;
            if (!o->carved_ && wanted && still) {
                dtObstacleRef ref = 0;
                if (Carve(*d.tileCache, *o, d.built, ref)) {
                    o->ref_ = ref;
                    o->carved_ = true;
                    changed = true;
                } else {
                    waiting = true;  // the request queue is full; the update below drains it
                }
            }
        }
        if (!changed && !waiting) break;
        bool upToDate = false;
        d.ForgetPlans();
        for (int i = 0; i < 64 && !upToDate; ++i) {
            d.tileCache->update(0, d.navMesh.get(), &upToDate);
            d.carved.PlacePending(*d.navMesh);
        }
        if (!waiting) break;
    }
    return changed;
}

}  // namespace platform
