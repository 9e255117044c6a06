// The world's navmesh (built from NavWalkable floors and NavStatic boxes), its queries, the walkers and the carving.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class NavMeshAgent;
class NavMeshObstacle;
class World;
struct NavWalker;
enum class NavMeshPathStatus;

// How walking agents move. PathFollow plans each path once and walks its corners, with nothing between agents, so the
// cost grows linearly with the walkers; Crowd steers them through DetourCrowd with avoidance and separation.
enum class NavSteering { PathFollow = 0, Crowd = 1 };

struct NavMeshBuildSettings {
    float agentRadius = 0.3f;   // the floor is shrunk by this much from every wall and obstacle
    float agentHeight = 1.8f;
    float agentClimb = 0.3f;
    float maxSlopeDegrees = 45.0f;
    float cellSize = 0.1f;
    float cellHeight = 0.05f;
    int tileCells = 48;       // tile edge in cells; carving rebuilds the touched tiles only
    int maxObstacles = 512;   // carving obstacles at once
    int maxWalkingAgents = 256;  // the crowd's capacity; path followers have no limit
    NavSteering steering = NavSteering::PathFollow;
};

struct NavMeshHit {
    Vector3 position{};
    float distance = 0;
    bool hit = false;
};

struct NavMeshPath {
    NavMeshPathStatus status{};
    std::vector<Vector3> corners;
    float Length() const;
};

// One per world, made on first use and gone with the world. The navmesh is built by Build() (after a scene
// loaded) or on first need: the first navigation phase or query.
class NavigationSystem {
public:
    static NavigationSystem& Of(World& world);

    explicit NavigationSystem(World& world);
    ~NavigationSystem();
    NavigationSystem(const NavigationSystem&) = delete;
    NavigationSystem& operator=(const NavigationSystem&) = delete;

    NavMeshBuildSettings settings;  // read by Build
    // Where Build keeps the baked tile layers and navmesh tiles (empty: none kept). Keyed by a hash of the floors,
    // statics and settings: a missing, damaged (a warning) or stale file gives way to bakedResource, else to a build
    // from scratch, which writes it anew.
    std::string cacheFile;
    // The navmesh shipped beside the scene, a resource path ("Scenes/Bar.navmesh"; empty: none). Taken when
    // cacheFile gives nothing and its key matches; it is only read. A damaged one is a warning, a stale or missing
    // one is quietly built anew (and cacheFile written as without it).
    std::string bakedResource;
    // Whether carving keeps the tiles it builds, for BakedFile (the generator of the shipped file).
    bool keepCarvedTiles = false;
    // Whether a build from scratch writes cacheFile at once (a fresh data folder stays empty until the game saves);
    // if not, the layers are kept until KeepPendingCache writes them.
    bool writeCache = true;
    // Writes the layers of a build from scratch that were held back; false when there were none or it failed.
    bool KeepPendingCache();
    // Whether the last Build took its layers from cacheFile.
    bool builtFromCache() const;
    enum class Source { Built, Cache, Baked };
    // Where the last Build took its layers and tiles from.
    Source builtFrom() const;
    // The file bakedResource is read from: the last Build's layers and tiles and, with keepCarvedTiles, the tiles
    // carved since (reused by a start whose carving matches). Empty without a build from scratch kept that way.
    std::string BakedFile() const;
    // How many tiles carving took, since the last Build, from the carved tiles of the file it was built from.
    int carvedTilesTaken() const;

    // (Re)builds from the world's active floors and statics; walkers and carving obstacles carry over.
    // False, with an error log, when there is no floor or Recast fails.
    bool Build();
    bool built() const;

    // The navmesh point nearest to source within maxDistance.
    bool SamplePosition(Vector3 source, float maxDistance, NavMeshHit& hit);
    // Path between the navmesh points nearest to from and to; false when either has none (status PathInvalid).
    bool CalculatePath(Vector3 from, Vector3 to, NavMeshPath& path);
    // Walks a straight line along the surface; true and the blocking point when something is in the way.
    bool Raycast(Vector3 from, Vector3 to, NavMeshHit& hit);
    // Where a step from `from` towards `to` ends when it slides along walls and obstacles instead of passing them.
    // Without a navmesh the step is not constrained; from a point off the navmesh it does not move.
    Vector3 MoveAlongSurface(Vector3 from, Vector3 to);

    // One navigation phase: carving changes, then the walkers, then positions written back.
    void Update(float dt);
    // The steering of the navmesh built last (settings.steering takes effect at the next Build).
    NavSteering steering() const;
    int walkingAgentCount() const;
    int carvedObstacleCount() const;

private:
    friend class NavMeshAgent;
    friend class NavMeshObstacle;
    struct Impl;

    // Defined in NavigationSystemImpl.h: the frame and every query ask it first, inline.
    inline bool EnsureBuilt();
    void AddAgent(NavMeshAgent& agent);
    void RemoveAgent(NavMeshAgent& agent);
    bool AgentSetDestination(NavMeshAgent& agent, Vector3 target);
    void AgentPark(NavMeshAgent& agent);
    bool AgentJoin(NavMeshAgent& agent, Vector3 position);
    bool AgentWarp(NavMeshAgent& agent, Vector3 position);
    float AgentRemaining(const NavMeshAgent& agent) const;
    Vector3 AgentVelocity(const NavMeshAgent& agent) const;
    bool AgentPathPending(const NavMeshAgent& agent) const;
    void AddObstacle(NavMeshObstacle& obstacle);
    void RemoveObstacle(NavMeshObstacle& obstacle);
    // Carving phase; true when the navmesh changed.
    bool UpdateCarving(float dt);
    void UpdateCrowd(float dt);
    void UpdateFollowers(float dt, bool navmeshChanged);
    void FollowerStep(NavMeshAgent& agent, NavWalker& walker, float dt, bool navmeshChanged);
    static void NavPrefetchPlace(const NavWalker& walker);
    // Path following's distance left to the end, for an agent standing at here.
    static float FollowerRemaining(const NavMeshAgent& agent, const NavWalker& walker, Vector3 here);
    void FollowerStart(NavMeshAgent& agent);
    void FollowerPlan(NavMeshAgent& agent, NavWalker& walker, Vector3& here);
    void FollowerAdvance(NavMeshAgent& agent, NavWalker& walker, Vector3 here, float dt, bool planned);
    // Turns the agent towards its velocity, at its angular speed.
    static void FaceVelocity(const NavMeshAgent& agent, NavWalker& walker, float dt);
    static void FaceTurn(const NavMeshAgent& agent, NavWalker& walker, float dt, Vector3 flat, Quaternion now);
    // The step of a walker in the middle of a leg: no plan to make, no corner to round (dt > 0, the navmesh as it
    // was). False, having changed nothing, for any other step (FollowerStep takes those).
    bool FollowerStride(NavMeshAgent& agent, NavWalker& walker, float dt);
    // Corners of the path between the navmesh points nearest to from and to; false when either has none.
    bool PlanCorners(Vector3 from, Vector3 to, std::vector<Vector3>& corners, NavMeshPathStatus& status);

    std::unique_ptr<Impl> impl_;
};

// The current world's navigation, for game code that asks the engine without holding a world.
class NavMesh {
public:
    static bool Build(World& world) { return NavigationSystem::Of(world).Build(); }
    static bool SamplePosition(Vector3 source, NavMeshHit& hit, float maxDistance);
    static bool CalculatePath(Vector3 from, Vector3 to, NavMeshPath& path);
    static bool Raycast(Vector3 from, Vector3 to, NavMeshHit& hit);
    static Vector3 MoveAlongSurface(Vector3 from, Vector3 to);
};

}  // namespace platform
