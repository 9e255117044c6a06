// NavigationSystem's state, shared by the navigation's sources: the build (Navigation.cpp, NavigationBuild.cpp), the
// cache (NavigationCache.cpp), carving (NavigationCarving.cpp), the walkers (NavigationAgents.cpp) and the queries
// (NavigationQueries.cpp). Internal to platform/navigation.
#pragma once

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <Recast.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/navigation/FlagsProcess.h"
#include "platform/navigation/NavCarvedTiles.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/Navigation.h"
#include "platform/navigation/PlainCompressor.h"

namespace platform {

class NavMeshObstacle;
class Transform;
class World;
struct NavCacheFile;
struct NavGeometry;

inline constexpr int kMaxLayersPerTile = 4;
inline constexpr int kMaxPathPolys = 256;
// Extents when a destination or query point is snapped onto the navmesh.
inline constexpr float kSnapExtents[3] = {2.0f, 4.0f, 2.0f};
// The box tried first when snapping with kSnapExtents: walkers and their goals stand on the floor or just above it,
// where this box finds the same polygon at a fraction of the big box's cost (see Impl::Snap).
inline constexpr float kSnapFirstExtents[3] = {0.25f, 0.6f, 0.25f};

inline Vector3 NavToVector(const float* v) { return {v[0], v[1], v[2]}; }

// What a walking step reads and writes of an enabled agent, apart from its settings and flags: one record per agent
// in one array, so that a phase over hundreds of walkers streams through it instead of chasing each agent's corner
// lists. An agent's slot stays the same while it is enabled.
struct alignas(64) NavWalker {
    NavMeshAgent* agent = nullptr;
    Transform* transform = nullptr;  // the agent's, which its steps write
    std::uint64_t order = 0;         // the agent's agentOrder_, for the busy list's order
    Vector3 lastWritten{};           // the position it wrote last, to notice moves by game code
    float currentSpeed = 0;
    Vector3 velocity{};
    // Path following: the corner walked towards, corners_[nextCorner], and the path's length after it
    // (cornersAfter_[nextCorner]); valid while nextCorner < cornerCount.
    Vector3 corner{};
    float after = 0;
    std::uint32_t nextCorner = 0;
    std::uint32_t cornerCount = 0;
    // See NavMeshAgent's facedDirection_: the heading it turned to last and the rotation that left it with.
    Vector3 facedDirection{};
    Quaternion facedRotation{};
    bool faceSettled = false;
};
static_assert(sizeof(NavWalker) == 128);

// The paths planned since the navmesh last changed, by their exact ends: guests walk the same few ways again and
// again (from the door to a seat, from a seat to the checkout, to the door), and a plan is the dearest thing a walker
// does. A plan depends on nothing but its ends and the navmesh, so a kept one is the very plan made anew. Walks from
// wherever a walker happened to stop are seldom asked for twice: a pair of ends is kept only once it comes again.
class NavPlanMemo {
public:
    static constexpr std::size_t kCorners = 8;  // longer paths (a few in a hundred) are planned each time

    struct Entry {
        Vector3 from{}, to{};
        std::uint32_t generation = 0;  // holds a plan while equal to the memo's
        std::uint32_t used = 0;        // the memo's clock when last asked for, to give way to newer ones
        std::uint8_t count = 0;
        bool found = false;
        NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
        Vector3 corners[kCorners];
    };

    // The plan kept for these ends, or nullptr.
    const Entry* Find(Vector3 from, Vector3 to) {
        if (entries_.empty()) return nullptr;
        Entry* set = SetOf(Hash(from, to));
        for (std::size_t i = 0; i < kWays; ++i) {
            Entry& e = set[i];
            if (e.generation == generation_ && Same(e.from, from) && Same(e.to, to)) {
                e.used = ++clock_;
                return &e;
            }
        }
        return nullptr;
    }
    // A plan just made for these ends: kept if they were asked for before (and it is short enough).
    void Offer(Vector3 from, Vector3 to, bool found, NavMeshPathStatus status, const std::vector<Vector3>& corners) {
        if (corners.size() > kCorners) return;
        if (entries_.empty()) {
            entries_.resize(kSets * kWays);
            seen_.assign(kSeen, 0);
        }
        const std::uint64_t h = Hash(from, to);
        std::uint32_t& seen = seen_[static_cast<std::size_t>(h & (kSeen - 1))];
        const auto mark = static_cast<std::uint32_t>(h >> 32) | 1u;
        if (seen != mark) {
            seen = mark;
            return;
        }
        Entry* set = SetOf(h);
        Entry* oldest = set;
        for (std::size_t i = 0; i < kWays; ++i) {
            Entry& e = set[i];
            if (e.generation != generation_) {
                oldest = &e;
                break;
            }
            if (e.used < oldest->used) oldest = &e;
        }
        Entry& e = *oldest;
        e.from = from;
        e.to = to;
        e.generation = generation_;
        e.used = ++clock_;
        e.found = found;
        e.status = status;
        e.count = static_cast<std::uint8_t>(corners.size());
        std::copy(corners.begin(), corners.end(), e.corners);
    }
    // The navmesh changed: every kept plan is stale, and so is what was seen.
    void Forget() {
        std::fill(seen_.begin(), seen_.end(), 0u);
        if (++generation_ == 0) {
            for (Entry& e : entries_) e.generation = 0;
            generation_ = 1;
        }
    }

private:
    static constexpr std::size_t kWays = 4;
    static constexpr int kSetBits = 9;
    static constexpr std::size_t kSets = std::size_t{1} << kSetBits;
    static constexpr std::size_t kSeen = 8192;
    // Ends are told apart by their bits, as the plan would (a negative zero is its own end).
    static std::uint32_t Bits(float v) { return std::bit_cast<std::uint32_t>(v); }
    static bool Same(Vector3 a, Vector3 b) {
        return Bits(a.x) == Bits(b.x) && Bits(a.y) == Bits(b.y) && Bits(a.z) == Bits(b.z);
    }
    static std::uint64_t Hash(Vector3 from, Vector3 to) {
        std::uint64_t h = 0x9E3779B97F4A7C15ull;
        for (float v : {from.x, from.y, from.z, to.x, to.y, to.z}) {
            h = (h ^ Bits(v)) * 0xBF58476D1CE4E5B9ull;
            h ^= h >> 29;
        }
        return h;
    }
    Entry* SetOf(std::uint64_t h) { return &entries_[static_cast<std::size_t>(h >> (64 - kSetBits)) * kWays]; }

    std::vector<Entry> entries_;
    std::vector<std::uint32_t> seen_;  // marks of ends asked for once, by their hash
    std::uint32_t generation_ = 1;
    std::uint32_t clock_ = 0;
};

// The navmesh points nearest to the points snapped since the navmesh last changed, by their exact bits: walkers are
// sent to the same seats and doors again and again. One entry a place, the newest kept.
class NavSnapMemo {
public:
    struct Entry {
        Vector3 at{};
        std::uint32_t generation = 0;  // holds a snap while equal to the memo's
        bool found = false;
        dtPolyRef ref = 0;
        float out[3] = {0, 0, 0};
    };

    Entry& Find(Vector3 p) {
        if (entries_.empty()) entries_.resize(kEntries);
        std::uint64_t h = 0x9E3779B97F4A7C15ull;
        for (float v : {p.x, p.y, p.z}) {
            h = (h ^ std::bit_cast<std::uint32_t>(v)) * 0xBF58476D1CE4E5B9ull;
            h ^= h >> 29;
        }
        return entries_[static_cast<std::size_t>(h >> (64 - kEntryBits))];
    }
    bool Holds(const Entry& e, Vector3 p) const {
        return e.generation == generation_ && std::bit_cast<std::uint32_t>(e.at.x) == std::bit_cast<std::uint32_t>(p.x) &&
               std::bit_cast<std::uint32_t>(e.at.y) == std::bit_cast<std::uint32_t>(p.y) &&
               std::bit_cast<std::uint32_t>(e.at.z) == std::bit_cast<std::uint32_t>(p.z);
    }
    void Keep(Entry& e, Vector3 p, bool found) const {
        e.at = p;
        e.found = found;
        e.generation = generation_;
    }
    // The navmesh changed: every kept point is stale.
    void Forget() {
        if (++generation_ == 0) {
            for (Entry& e : entries_) e.generation = 0;
            generation_ = 1;
        }
    }

private:
    static constexpr int kEntryBits = 10;
    static constexpr std::size_t kEntries = std::size_t{1} << kEntryBits;
    std::vector<Entry> entries_;
    std::uint32_t generation_ = 1;
};

struct NavigationSystem::Impl {
    struct Deleter {
        void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
        void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
        void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
        void operator()(dtTileCache* p) const { dtFreeTileCache(p); }
        void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
        void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
        void operator()(rcHeightfieldLayerSet* p) const { rcFreeHeightfieldLayerSet(p); }
    };
    template <typename T>
    using Owned = std::unique_ptr<T, Deleter>;

    // The tile grid over the geometry's bounds, and the tile cache and navmesh laid over it.
    struct Layout {
        int tilesX = 0, tilesZ = 0;
        float tileWorld = 0;  // a tile's edge in metres
        dtTileCacheParams tileCache{};
        dtNavMeshParams navMesh{};
    };
    // What a build from scratch makes, when it is kept for a file.
    struct Made {
        bool keep = false;
        std::vector<std::string> layers;
        std::vector<std::string> tiles;
    };

    World* world = nullptr;
    NavMeshBuildSettings built{};
    PlainCompressor compressor;
    FlagsProcess meshProcess;
    dtTileCacheAlloc allocator;
    // The file the layers came from: the tile cache reads them where they lie, so it goes after the tile cache.
    std::string sourceBytes;
    NavCarvedTiles carved;
    Owned<dtTileCache> tileCache;
    Owned<dtNavMesh> navMesh;
    Owned<dtNavMeshQuery> query;
    Owned<dtCrowd> crowd;
    dtQueryFilter filter;
    std::vector<NavMeshAgent*> agents;  // enabled ones, in the order they were enabled
    // The enabled agents' records by slot, and the slots free for the next one enabled.
    std::vector<NavWalker> walkers;
    std::vector<std::uint32_t> freeSlots;
    // The slots of the agents that walk or wait for a plan (and some that stopped since), in the order they were
    // enabled, so that a path following phase visits no standing agent. Entered when one starts walking or waiting;
    // left in that phase.
    std::vector<std::uint32_t> busy;
    std::uint64_t nextAgentOrder = 1;
    std::vector<NavMeshObstacle*> obstacles;
    std::vector<NavMeshAgent*> byCrowdIndex;
    int walking = 0;
    bool buildFailed = false;
    NavigationSystem::Source source = NavigationSystem::Source::Built;
    std::uint64_t key = 0;  // of the last build's floors, statics and settings
    std::vector<std::string> keptLayers, keptTiles;  // a build from scratch's, with keepCarvedTiles
    std::string pendingCache;  // a build's cache file held back (writeCache off)
    bool cacheDirty = false;  // obstacle requests wait for the tile cache's update
    NavPlanMemo plans;  // forgotten whenever the navmesh changes
    mutable NavSnapMemo snaps;  // the same
    void ForgetPlans() {
        plans.Forget();
        snaps.Forget();
    }

    NavWalker& WalkerOf(const NavMeshAgent& agent) { return walkers[agent.slot_]; }
    // Copies the walker record's heading back to the agent, which keeps it while disabled.
    void KeepFacing(NavMeshAgent& agent) const;  // NavigationAgents.cpp
    const NavWalker& WalkerOf(const NavMeshAgent& agent) const { return walkers[agent.slot_]; }

    void MarkBusy(NavMeshAgent& agent) {
        if (agent.busy_) return;
        agent.busy_ = true;
        const auto at = std::lower_bound(busy.begin(), busy.end(), agent.agentOrder_,
                                         [this](std::uint32_t slot, std::uint64_t order) {
                                             return walkers[slot].order < order;
                                         });
        busy.insert(at, agent.slot_);
    }

    bool Nearest(Vector3 p, const float* extents, dtPolyRef& ref, float* out) const {
        if (!query) return false;
        const float pos[3] = {p.x, p.y, p.z};
        ref = 0;
        const dtStatus status = query->findNearestPoly(pos, extents, &filter, &ref, out);
        return dtStatusSucceed(status) && ref != 0;
    }

    // Corners of the path between the navmesh points nearest to from and to, planned by Detour; false when either has
    // none.
    bool PlanFresh(Vector3 from, Vector3 to, std::vector<Vector3>& out,
                   NavMeshPathStatus& result) const;  // NavigationAgents.cpp
    // Detour's slide from a navmesh point towards `to`, its height on the polygon it ends on; false when it fails.
    bool Slide(dtPolyRef startRef, const float* start, Vector3 to, Vector3& result) const;  // NavigationQueries.cpp
    // Nearest(p, kSnapExtents, ...), the same polygon and point, found through the small box first: its answer stands
    // when no polygon outside the small box could be nearer, else the big box decides.
    bool Snap(Vector3 p, dtPolyRef& ref, float* out) const;  // NavigationQueries.cpp
    bool SnapFresh(Vector3 p, dtPolyRef& ref, float* out) const;  // NavigationQueries.cpp

    // The steps of NavigationSystem::Build, in its order.
    // Walkers leave the crowd and obstacles the tile cache; all Detour objects go.
    void Release();  // NavigationBuild.cpp
    static rcConfig RecastConfig(const NavMeshBuildSettings& s);  // NavigationBuild.cpp
    // What the layers are made of and how: the cache holds for the same key only.
    static std::uint64_t BuildKey(const NavGeometry& geometry, const NavMeshBuildSettings& s,
                                  const rcConfig& cfg);  // NavigationCache.cpp
    static Layout LayoutFor(const NavGeometry& geometry, const NavMeshBuildSettings& s,
                            const rcConfig& cfg);  // NavigationBuild.cpp
    // An empty tile cache and navmesh; false, with an error log, when either cannot be set up.
    bool CreateTileCache(const Layout& layout);  // NavigationCarving.cpp
    // Starts a build of buildKey from scratch, then takes the layers and tiles from cacheFile or, failing that, from
    // bakedResource when one holds them for this key. False, with an error log, when a fresh tile cache cannot be
    // set up after a file that did not fit.
    bool TakeStored(std::uint64_t buildKey, const std::string& cacheFile, const std::string& bakedResource,
                    const Layout& layout);  // NavigationCache.cpp
    // Rasterizes every tile into the tile cache's layers and builds the navmesh tiles from them, unless a file gave
    // them; `made` keeps copies when asked to. Then carving records its tiles if keepCarvedTiles.
    bool BuildTiles(const NavGeometry& geometry, const rcConfig& cfg, const Layout& layout, bool keepCarvedTiles,
                    Made& made);  // NavigationBuild.cpp
    // The query is made even after failed tiles (and dropped with them); it is set up over built tiles only.
    bool CreateQuery(bool tilesBuilt);  // NavigationQueries.cpp
    // With crowd steering: the crowd and its avoidance. True without.
    bool CreateCrowd(const NavMeshBuildSettings& s);  // NavigationAgents.cpp
    // Logs the failure and drops what the build made so far.
    bool BuildFailed();  // NavigationBuild.cpp
    // Writes a build from scratch's layers and tiles to the cache file (or holds them back) and keeps them for
    // the shipped file.
    void KeepMade(Made& made, const std::string& cacheFile, bool writeCache,
                  bool keepCarvedTiles);  // NavigationCache.cpp

    // Writes the held back cache file; false when there was none or it failed.
    bool WritePendingCache(const std::string& cacheFile);  // NavigationCache.cpp

private:
    // Reading a navmesh file (NavigationCache.cpp).
    bool FreshTileCache(const Layout& layout);
    bool PlaceStored(const NavCacheFile& contents);
    bool TakeFile(std::string bytes, const std::string& what, const Layout& layout);
    // Rasterizing one tile into its layers (NavigationBuild.cpp).
    bool BuildTileLayers(rcContext& ctx, const NavGeometry& geometry, const rcConfig& cfg, const Layout& layout,
                         int tx, int tz, Made& made);
};

inline bool NavigationSystem::EnsureBuilt() {
    if (impl_->navMesh != nullptr) return true;  // built()
    if (impl_->buildFailed) return false;
    return Build();
}

}  // namespace platform
