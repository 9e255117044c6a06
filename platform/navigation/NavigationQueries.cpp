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
// A slide that ends this close to its target (metres, on the floor) was not blocked.
constexpr float kSlideFree = 1e-4f;
// A blocked step that gets less than this share of itself done the way it points looks for a way round.
constexpr float kSlideWorthwhile = 0.1f;
// How far to the side of a blocked step the end of what blocks it is looked for (metres), in so many probes.
constexpr float kNudgeReach = 0.3f;
constexpr int kNudgeProbes = 6;

}  // namespace

bool NavigationSystem::Impl::CreateQuery(bool tilesBuilt) {
    query.reset(dtAllocNavMeshQuery());
    return tilesBuilt && query && dtStatusSucceed(query->init(navMesh.get(), kQueryNodes));
}

bool NavigationSystem::Impl::Snap(Vector3 p, dtPolyRef& ref, float* out) const {
    if (!query) return false;
    NavSnapMemo::Entry& kept = snaps.Find(p);
    if (!snaps.Holds(kept, p)) snaps.Keep(kept, p, SnapFresh(p, kept.ref, kept.out));
    ref = kept.ref;
    out[0] = kept.out[0];
    out[1] = kept.out[1];
    out[2] = kept.out[2];
    return kept.found;
}

bool NavigationSystem::Impl::SnapFresh(Vector3 p, dtPolyRef& ref, float* out) const {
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
    Vector3 best;
    if (!d.Slide(startRef, start, to, best)) return from;
    const Vector3 origin = NavToVector(start);
    const Vector3 step{to.x - origin.x, 0, to.z - origin.z};
    const float length = step.Magnitude();
    // Arrived where asked: nothing was in the way.
    if (length < kSlideFree || std::hypot(best.x - to.x, best.z - to.z) <= kSlideFree) return best;

    // Blocked. The navmesh's edges are simplified, so one may lean a little off the face of the wall or table it
    // stands for: at a shallow angle the slide along that edge all but stops where the face would let the walker
    // glide on. The step's parts along the world's axes, which the room's furniture follows, often get further;
    // whichever result goes furthest the way the step points wins.
    const Vector3 dir = step * (1.0f / length);
    auto gain = [&](Vector3 p) { return (p.x - origin.x) * dir.x + (p.z - origin.z) * dir.z; };
    float bestGain = gain(best);
    const Vector3 parts[2] = {{step.x, 0, 0}, {0, 0, step.z}};
    for (const Vector3& part : parts) {
        if (std::fabs(part.x) + std::fabs(part.z) < kSlideFree) continue;
        Vector3 slid;
        if (!d.Slide(startRef, start, {origin.x + part.x, to.y, origin.z + part.z}, slid)) continue;
        const float g = gain(slid);
        if (g > bestGain + kSlideFree * 0.01f) {
            best = slid;
            bestGain = g;
        }
    }
    if (bestGain >= kSlideWorthwhile * length) return best;

    // All but head on. The navmesh draws a post as a polygon whose flat front stops a walker that the round post
    // would turn aside, and a walker that misses a table's corner by a hand's width should slip past it: when the
    // face ends within reach on one side and the walker could go on from there, it edges that way, the nearer end
    // first. Against the middle of a wall nothing is in reach, and it stands still.
    const Vector3 across{-dir.z, 0, dir.x};
    Vector3 reached[2];
    for (int side = 0; side < 2; ++side) {
        const float sign = side == 0 ? 1.0f : -1.0f;
        const Vector3 aim{origin.x + across.x * sign * kNudgeReach, origin.y, origin.z + across.z * sign * kNudgeReach};
        if (!d.Slide(startRef, start, aim, reached[side])) reached[side] = origin;
    }
    for (int k = 1; k <= kNudgeProbes; ++k) {
        const float share = static_cast<float>(k) / kNudgeProbes;
        for (int side = 0; side < 2; ++side) {
            const Vector3 probe = origin + (reached[side] - origin) * share;
            const float away = std::hypot(probe.x - origin.x, probe.z - origin.z);
            if (away < kSlideFree) continue;
            dtPolyRef probeRef = 0;
            float probeAt[3];
            if (!d.Nearest(probe, extents, probeRef, probeAt)) continue;
            Vector3 onward;
            if (!d.Slide(probeRef, probeAt, probe + step, onward)) continue;
            const float onwardGain = (onward.x - probe.x) * dir.x + (onward.z - probe.z) * dir.z;
            if (onwardGain < kSlideWorthwhile * length) continue;
            const float sign = side == 0 ? 1.0f : -1.0f;
            const float edge = std::min(length, away);
            Vector3 nudged;
            if (d.Slide(startRef, start,
                        {origin.x + across.x * sign * edge, to.y, origin.z + across.z * sign * edge}, nudged))
                return nudged;
        }
    }
    return best;
}

bool NavigationSystem::Impl::Slide(dtPolyRef startRef, const float* start, Vector3 to, Vector3& result) const {
    const float end[3] = {to.x, to.y, to.z};
    float moved[3];
    constexpr int kMaxVisited = 16;
    dtPolyRef visited[kMaxVisited];
    int visitedCount = 0;
    if (dtStatusFailed(query->moveAlongSurface(startRef, start, end, &filter, moved, visited, &visitedCount,
                                               kMaxVisited)) ||
        visitedCount == 0) {
        return false;
    }
    float h = moved[1];
    if (dtStatusSucceed(query->getPolyHeight(visited[visitedCount - 1], moved, &h))) moved[1] = h;
    result = NavToVector(moved);
    return true;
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
