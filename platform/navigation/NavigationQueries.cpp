// Queries on the navmesh: the nearest point, paths, raycasts and slides along the surface, for the world asked and
// for the current world.
#include "platform/navigation/NavigationSystemImpl.h"

#include <DetourStatus.h>

#include <algorithm>
#include <cmath>

#include "platform/scene/World.h"

namespace platform {

namespace {

constexpr int kQueryNodes = 2048;

}  // namespace

bool NavigationSystem::Impl::CreateQuery(bool tilesBuilt) {
    query.reset(dtAllocNavMeshQuery());
    return tilesBuilt && query && dtStatusSucceed(query->init(navMesh.get(), kQueryNodes));
}

bool NavigationSystem::Impl::Snap(Vector3 p, dtPolyRef& ref, float* out) const {
    if (!query) return false;
    const float pos[3] = {p.x, p.y, p.z};
    ref = 0;
    bool over = false;
    if (dtStatusSucceed(query->findNearestPoly(pos, kSnapFirstExtents, &filter, &ref, out, &over)) && ref != 0) {
        // The nearest polygon's measure, as the nearest-polygon search takes it: straight distance squared, or for a
        // point above (or below) the polygon its height past the climb, squared.
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        navMesh->getTileAndPolyByRefUnsafe(ref, &tile, &poly);
        const float climb = tile->header->walkableClimb;
        const float dx = pos[0] - out[0], dy = pos[1] - out[1], dz = pos[2] - out[2];
        float measure = dx * dx + dy * dy + dz * dz;
        if (over) {
            const float past = std::fabs(dy) - climb;
            measure = past > 0 ? past * past : 0;
        }
        // A polygon outside the small box lies farther than its smallest half extent, or (straight above or below
        // the point) more than its half height past the climb. Below both the small box's answer is the big one's:
        // the search keeps the first of equals, and the small box visits the big one's polygons in the same order.
        const float side = std::min({kSnapFirstExtents[0], kSnapFirstExtents[1], kSnapFirstExtents[2]});
        const float aboveBelow = kSnapFirstExtents[1] - climb;
        const float bound = std::min(side * side, aboveBelow > 0 ? aboveBelow * aboveBelow : 0.0f);
        if (measure < 0.99f * bound) return true;
    }
    ref = 0;
    const dtStatus status = query->findNearestPoly(pos, kSnapExtents, &filter, &ref, out);
    return dtStatusSucceed(status) && ref != 0;
}

bool NavigationSystem::SamplePosition(Vector3 source, float maxDistance, NavMeshHit& hit) {
    hit = {};
    if (!EnsureBuilt() || maxDistance < 0) return false;
    const float extents[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    if (!impl_->Nearest(source, extents, ref, nearest)) return false;
    const Vector3 p = NavToVector(nearest);
    const float distance = Vector3::Distance(p, source);
    if (distance > maxDistance) return false;
    hit = {p, distance, true};
    return true;
}

bool NavigationSystem::CalculatePath(Vector3 from, Vector3 to, NavMeshPath& path) {
    path.status = NavMeshPathStatus::PathInvalid;
    path.corners.clear();
    if (!EnsureBuilt()) return false;
    return PlanCorners(from, to, path.corners, path.status);
}

bool NavigationSystem::Raycast(Vector3 from, Vector3 to, NavMeshHit& hit) {
    hit = {};
    if (!EnsureBuilt()) return false;
    Impl& d = *impl_;
    dtPolyRef startRef = 0;
    float start[3];
    if (!d.Snap(from, startRef, start)) {
        hit = {from, 0, true};
        return true;
    }
    const float end[3] = {to.x, to.y, to.z};
    float t = 0;
    float normal[3];
    dtPolyRef polys[kMaxPathPolys];
    int polyCount = 0;
    d.query->raycast(startRef, start, end, &d.filter, &t, normal, polys, &polyCount, kMaxPathPolys);
    if (t >= 1.0f) {
        hit.position = to;
        hit.distance = Vector3::Distance(NavToVector(start), to);
        return false;
    }
    const Vector3 s = NavToVector(start);
    hit.position = s + (to - s) * t;
    if (polyCount > 0) {
        float h = hit.position.y;
        const float p[3] = {hit.position.x, hit.position.y, hit.position.z};
        if (dtStatusSucceed(d.query->getPolyHeight(polys[polyCount - 1], p, &h))) hit.position.y = h;
    }
    hit.distance = Vector3::Distance(s, hit.position);
    hit.hit = true;
    return true;
}

Vector3 NavigationSystem::MoveAlongSurface(Vector3 from, Vector3 to) {
    if (!EnsureBuilt()) return to;
    Impl& d = *impl_;
    dtPolyRef startRef = 0;
    float start[3];
    const float extents[3] = {d.built.agentRadius * 2, d.built.agentClimb + d.built.agentHeight * 0.5f,
                              d.built.agentRadius * 2};
    if (!d.Nearest(from, extents, startRef, start)) return from;
    const float end[3] = {to.x, to.y, to.z};
    float result[3];
    constexpr int kMaxVisited = 16;
    dtPolyRef visited[kMaxVisited];
    int visitedCount = 0;
    if (dtStatusFailed(d.query->moveAlongSurface(startRef, start, end, &d.filter, result, visited, &visitedCount,
                                                 kMaxVisited)) ||
        visitedCount == 0) {
        return from;
    }
    float h = result[1];
    if (dtStatusSucceed(d.query->getPolyHeight(visited[visitedCount - 1], result, &h))) result[1] = h;
    return NavToVector(result);
}

// ---- the current world's ----

bool NavMesh::SamplePosition(Vector3 source, NavMeshHit& hit, float maxDistance) {
    return NavigationSystem::Of(World::Current()).SamplePosition(source, maxDistance, hit);
}

bool NavMesh::CalculatePath(Vector3 from, Vector3 to, NavMeshPath& path) {
    return NavigationSystem::Of(World::Current()).CalculatePath(from, to, path);
}

bool NavMesh::Raycast(Vector3 from, Vector3 to, NavMeshHit& hit) {
    return NavigationSystem::Of(World::Current()).Raycast(from, to, hit);
}

Vector3 NavMesh::MoveAlongSurface(Vector3 from, Vector3 to) {
    return NavigationSystem::Of(World::Current()).MoveAlongSurface(from, to);
}

}  // namespace platform
