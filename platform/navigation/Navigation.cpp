// Recast build of a tiled navmesh through DetourTileCache (or its layers and tiles taken from a file that holds them),
// Detour queries, and the walking agents: path followers (each walks its own planned corners) or, as a setting, the
// DetourCrowd.
#include "platform/navigation/Navigation.h"

#include "platform/core/EngineContext.h"
#include "platform/io/FileSystem.h"
#include "platform/io/InputFile.h"
#include "platform/scene/Resources.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/core/Log.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"

namespace platform {

namespace {

constexpr unsigned short kWalkFlag = 1;  // Detour's default filter rejects polys without flags
constexpr int kMaxLayersPerTile = 4;
constexpr int kQueryNodes = 2048;
constexpr int kMaxPathPolys = 256;
constexpr float kArriveEpsilon = 0.02f;
// Extents when a destination or query point is snapped onto the navmesh.
constexpr float kSnapExtents[3] = {2.0f, 4.0f, 2.0f};

class NavCarvedTiles;

// Tiles are kept as they are: the layers are small and copying them is cheaper than any codec. A tile about to be
// carved again with obstacles it was carved with before is refused here, and the tile built then is put in instead.
struct PlainCompressor final : dtTileCacheCompressor {
    NavCarvedTiles* carved = nullptr;

    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override {
        if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(compressed, buffer, static_cast<std::size_t>(bufferSize));
        *compressedSize = bufferSize;
        return DT_SUCCESS;
    }
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override;
};

// Every walkable poly gets the walk flag; carved cells are null area and make no polys. While asked to, it keeps a
// copy of each navmesh tile made, built by the very call the tile cache makes next, so the copy is that tile.
struct FlagsProcess final : dtTileCacheMeshProcess {
    std::vector<std::string>* builtTiles = nullptr;  // the tiles of a build from scratch, in the order made
    NavCarvedTiles* carved = nullptr;                // carving's tiles, kept while it records
    bool captureFailed = false;

    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override;
};

// A navmesh tile as Detour makes it, copied; empty when it cannot be made.
std::string NavTileCopy(const dtNavMeshCreateParams& params) {
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(const_cast<dtNavMeshCreateParams*>(&params), &data, &size) || data == nullptr)
        return {};
    std::string copy(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
    dtFree(data);
    return copy;
}

// Puts a copy of a navmesh tile in place of what stands at its grid cell, as the tile cache does after a build.
bool NavPlaceTile(dtNavMesh& mesh, std::string_view tile) {
    dtMeshHeader header{};
    std::memcpy(&header, tile.data(), sizeof header);
    mesh.removeTile(mesh.getTileRefAt(header.x, header.y, header.layer), nullptr, nullptr);
    auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.size()), DT_ALLOC_PERM));
    if (data == nullptr) return false;
    std::memcpy(data, tile.data(), tile.size());
    if (dtStatusFailed(mesh.addTile(data, static_cast<int>(tile.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
        dtFree(data);
        return false;
    }
    return true;
}

// One obstacle as the tile cache marks it into a tile: its kind and its shape's floats, the unused ones zero.
constexpr std::size_t kNavObstacleBytes = 4 + sizeof(dtObstacleOrientedBox);
using NavObstacleKey = std::array<unsigned char, kNavObstacleBytes>;

NavObstacleKey NavObstacleBytes(const dtTileCacheObstacle& ob) {
    NavObstacleKey key{};
    const std::uint32_t type = ob.type;
    std::memcpy(key.data(), &type, sizeof type);
    if (ob.type == DT_OBSTACLE_CYLINDER) {
        std::memcpy(key.data() + sizeof type, &ob.cylinder, sizeof ob.cylinder);
    } else if (ob.type == DT_OBSTACLE_BOX) {
        std::memcpy(key.data() + sizeof type, &ob.box, sizeof ob.box);
    } else {
        std::memcpy(key.data() + sizeof type, &ob.orientedBox, sizeof ob.orientedBox);
    }
    return key;
}

// Navmesh tiles carved before, by their layer and the obstacles marked into them. Carving a tile is a function of
// its layer, those obstacles (in any order: each marks its cells unwalkable) and the cache's settings alone, so a
// tile about to be carved with the same obstacles again takes the tile built then, and the navmesh goes through
// the very same removals and additions as when it is built.
class NavCarvedTiles {
public:
    struct Entry {
        int tx = 0, ty = 0, layer = 0;
        std::string obstacles;  // their NavObstacleKeys, sorted
        std::string owned;      // the tile, when recorded here
        std::string_view kept;  // the tile, when read from a file that outlives this
        std::string_view tile() const { return owned.empty() ? kept : std::string_view(owned); }
    };

    std::vector<Entry> entries;
    int taken = 0;

    void Reset(dtTileCache* cache) {
        cache_ = cache;
        entries.clear();
        layers_.clear();
        pending_ = nullptr;
        taken = 0;
    }
    // A layer the tile cache holds, so a decompression can tell which tile it is for.
    void AddLayer(const unsigned char* data, int size, dtCompressedTileRef ref) {
        dtTileCacheLayerHeader header{};
        std::memcpy(&header, data, sizeof header);
        layers_.push_back({data, static_cast<std::size_t>(size), header.tx, header.ty, header.tlayer, ref});
    }

    // Whether the tile whose layer is being decompressed is carved already; then it is put in after the update.
    bool Intercept(const unsigned char* payload) {
        if (entries.empty() || cache_ == nullptr) return false;
        const Layer* layer = Find(payload);
        if (layer == nullptr) return false;
        ObstaclesIn(layer->ref, scratch_);
        for (const Entry& e : entries) {
            if (e.tx == layer->tx && e.ty == layer->ty && e.layer == layer->layer && e.obstacles == scratch_) {
                pending_ = &e;
                return true;
            }
        }
        return false;
    }
    // After each tile cache update: the tile refused in it goes in as the build would have put it.
    void PlacePending(dtNavMesh& mesh) {
        if (pending_ == nullptr) return;
        const Entry* e = pending_;
        pending_ = nullptr;
        if (NavPlaceTile(mesh, e->tile())) {
            ++taken;
        } else {
            Log::Error("Navigation: a carved tile could not be placed");
        }
    }
    void Record(const dtNavMeshCreateParams& params, std::string tile) {
        if (cache_ == nullptr) return;
        const dtCompressedTile* layer = cache_->getTileAt(params.tileX, params.tileY, params.tileLayer);
        if (layer == nullptr) return;
        Entry e;
        e.tx = params.tileX;
        e.ty = params.tileY;
        e.layer = params.tileLayer;
        ObstaclesIn(cache_->getTileRef(layer), e.obstacles);
        for (const Entry& known : entries) {
            if (known.tx == e.tx && known.ty == e.ty && known.layer == e.layer && known.obstacles == e.obstacles) return;
        }
        e.owned = std::move(tile);
        entries.push_back(std::move(e));
    }

private:
    struct Layer {
        const unsigned char* data;
        std::size_t size;
        int tx, ty, layer;
        dtCompressedTileRef ref;
    };

    const Layer* Find(const unsigned char* payload) const {
        for (const Layer& l : layers_) {
            if (payload >= l.data && payload < l.data + l.size) return &l;
        }
        return nullptr;
    }
    // The obstacles the tile cache marks into tile `ref` now, as it picks them when it builds the tile.
    void ObstaclesIn(dtCompressedTileRef ref, std::string& out) {
        keys_.clear();
        for (int i = 0; i < cache_->getObstacleCount(); ++i) {
            const dtTileCacheObstacle* ob = cache_->getObstacle(i);
            if (ob->state == DT_OBSTACLE_EMPTY || ob->state == DT_OBSTACLE_REMOVING) continue;
            if (std::find(ob->touched, ob->touched + ob->ntouched, ref) == ob->touched + ob->ntouched) continue;
            keys_.push_back(NavObstacleBytes(*ob));
        }
        std::sort(keys_.begin(), keys_.end());
        out.clear();
        for (const NavObstacleKey& k : keys_) out.append(reinterpret_cast<const char*>(k.data()), k.size());
    }

    dtTileCache* cache_ = nullptr;
    std::vector<Layer> layers_;
    std::vector<NavObstacleKey> keys_;
    std::string scratch_;
    const Entry* pending_ = nullptr;
};

dtStatus PlainCompressor::decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                                     const int maxBufferSize, int* bufferSize) {
    if (carved != nullptr && carved->Intercept(compressed)) return DT_FAILURE;
    if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(buffer, compressed, static_cast<std::size_t>(compressedSize));
    *bufferSize = compressedSize;
    return DT_SUCCESS;
}

void FlagsProcess::process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) {
    for (int i = 0; i < params->polyCount; ++i) {
        if (polyAreas[i] == DT_TILECACHE_WALKABLE_AREA) polyAreas[i] = 0;
        polyFlags[i] = kWalkFlag;
    }
    if (builtTiles == nullptr && carved == nullptr) return;
    std::string tile = NavTileCopy(*params);
    if (tile.empty()) {
        captureFailed = true;
        return;
    }
    if (builtTiles != nullptr) {
        builtTiles->push_back(std::move(tile));
    } else {
        carved->Record(*params, std::move(tile));
    }
}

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

// Triangles of a box given by its world corners, in Recast's float layout.
struct TriangleSoup {
    std::vector<float> vertices;  // 9 floats per triangle
    std::vector<unsigned char> areas;

    void AddBox(const Matrix3x4& m, Vector3 center, Vector3 size, unsigned char area, bool topOnly) {
        const Vector3 h = size * 0.5f;
        Vector3 c[8];
        for (int i = 0; i < 8; ++i) {
            const Vector3 local{center.x + ((i & 1) ? h.x : -h.x), center.y + ((i & 2) ? h.y : -h.y),
                                center.z + ((i & 4) ? h.z : -h.z)};
            c[i] = m.MultiplyPoint(local);
        }
        // Faces wound counter-clockwise seen from outside in a y-up space, so Recast sees the top as walkable.
        static constexpr int kFaces[6][4] = {{2, 6, 7, 3}, {0, 1, 5, 4}, {0, 2, 3, 1},
                                             {4, 5, 7, 6}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (int f = 0; f < (topOnly ? 1 : 6); ++f) {
            const int* q = kFaces[f];
            AddTriangle(c[q[0]], c[q[1]], c[q[2]], area);
            AddTriangle(c[q[0]], c[q[2]], c[q[3]], area);
        }
    }
    void AddTriangle(Vector3 a, Vector3 b, Vector3 c, unsigned char area) {
        for (Vector3 v : {a, b, c}) {
            vertices.push_back(v.x);
            vertices.push_back(v.y);
            vertices.push_back(v.z);
        }
        areas.push_back(area);
    }
    int count() const { return static_cast<int>(areas.size()); }
};

Vector3 ToVector(const float* v) { return {v[0], v[1], v[2]}; }

float YawRadians(Quaternion rotation) {
    const Vector3 f = rotation * Vector3::Forward();
    return std::atan2(f.x, f.z);
}

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// Path followers measure their way across the floor: heights only follow the corners.
// In double, as hypotf itself works, for the same figures without its call.
float NavFlatDistance(Vector3 a, Vector3 b) {
    const double dx = static_cast<double>(a.x - b.x);
    const double dz = static_cast<double>(a.z - b.z);
    return static_cast<float>(std::sqrt(dx * dx + dz * dz));
}

}  // namespace

float NavMeshPath::Length() const {
    float length = 0;
    for (std::size_t i = 1; i < corners.size(); ++i) length += Vector3::Distance(corners[i - 1], corners[i]);
    return length;
}

struct NavigationSystem::Impl {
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
    // The agents that walk or wait for a plan (and some that stopped since), in the same order, so that a path
    // following phase visits no standing agent. Entered when one starts walking or waiting; left in that phase.
    std::vector<NavMeshAgent*> busy;
    std::uint64_t nextAgentOrder = 1;

    void MarkBusy(NavMeshAgent& agent) {
        if (agent.busy_) return;
        agent.busy_ = true;
        const auto at = std::lower_bound(busy.begin(), busy.end(), agent.agentOrder_,
                                         [](const NavMeshAgent* a, std::uint64_t order) { return a->agentOrder_ < order; });
        busy.insert(at, &agent);
    }
    std::vector<NavMeshObstacle*> obstacles;
    std::vector<NavMeshAgent*> byCrowdIndex;
    int walking = 0;
    bool buildFailed = false;
    NavigationSystem::Source source = NavigationSystem::Source::Built;
    std::uint64_t key = 0;  // of the last build's floors, statics and settings
    std::vector<std::string> keptLayers, keptTiles;  // a build from scratch's, with keepCarvedTiles
    std::string pendingCache;  // a build's cache file held back (writeCache off)
    bool cacheDirty = false;  // obstacle requests wait for the tile cache's update

    bool Nearest(Vector3 p, const float* extents, dtPolyRef& ref, float* out) const {
        if (!query) return false;
        const float pos[3] = {p.x, p.y, p.z};
        ref = 0;
        const dtStatus status = query->findNearestPoly(pos, extents, &filter, &ref, out);
        return dtStatusSucceed(status) && ref != 0;
    }
};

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

namespace {

// The baked navmesh's file: magic, key, then three lists, each a count and its records: the tile cache's layers (a
// size and the bytes), the navmesh tiles built from them before any carving (the same), and tiles carved before
// (the layer's cell and layer, the obstacles marked into it, the tile); then a checksum of all before it. Records
// are padded to four bytes, so the layers can be used where they lie.
constexpr char kNavCacheMagic[8] = {'N', 'C', 'N', 'A', 'V', 'C', '0', '2'};
constexpr std::size_t kNavCacheFamily = 6;  // "NCNAVC": an older version is stale, not damaged
// The data folder's cache: far above the bar's (under a megabyte), as much as prefs.db may be. The shipped file is a
// resource and read as one, to the resources' limit.
constexpr std::size_t kNavCacheLimit = 32u * 1024u * 1024u;

struct NavHash {
    std::uint64_t value = 1469598103934665603ull;
    void Bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) value = (value ^ p[i]) * 1099511628211ull;
    }
    template <typename T>
    void Value(T v) {
        Bytes(&v, sizeof v);
    }
};

template <typename T>
void NavPut(std::string& out, T v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

void NavPutRecord(std::string& out, std::string_view bytes) {
    NavPut(out, static_cast<std::uint32_t>(bytes.size()));
    out.append(bytes);
    out.append((4 - bytes.size() % 4) % 4, '\0');
}

template <typename T>
bool NavGet(std::string_view& in, T& v) {
    if (in.size() < sizeof v) return false;
    std::memcpy(&v, in.data(), sizeof v);
    in.remove_prefix(sizeof v);
    return true;
}

// A record's bytes; false when its size runs past the end.
bool NavGetRecord(std::string_view& in, std::string_view& bytes) {
    std::uint32_t size = 0;
    if (!NavGet(in, size) || size > in.size()) return false;
    bytes = in.substr(0, size);
    const std::size_t padded = std::min<std::size_t>(in.size(), size + (4 - size % 4) % 4);
    in.remove_prefix(padded);
    return true;
}

// Word by word on four lanes, so the multiplications overlap: a few hundred kilobytes cost microseconds, where a
// byte at a time cost a quarter of a millisecond. Any one changed word changes its lane, and so the sum.
std::uint64_t NavChecksum(std::string_view bytes) {
    constexpr std::uint64_t kPrime = 1099511628211ull;
    std::uint64_t lane[4] = {1469598103934665603ull, 0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full,
                             0x165667b19e3779f9ull};
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    for (; left >= 32; p += 32, left -= 32) {
        for (int k = 0; k < 4; ++k) {
            std::uint64_t word = 0;
            std::memcpy(&word, p + k * 8, sizeof word);
            const std::uint64_t mixed = lane[k] ^ word;
            lane[k] = ((mixed << 29) | (mixed >> 35)) * kPrime;
        }
    }
    NavHash h;
    h.Value(static_cast<std::uint64_t>(bytes.size()));
    h.Bytes(lane, sizeof lane);
    h.Bytes(p, left);
    return h.value;
}

struct NavCarvedView {
    int tx = 0, ty = 0, layer = 0;
    std::string_view obstacles;
    std::string_view tile;
};

struct NavCacheContents {
    std::vector<std::string_view> layers;
    std::vector<std::string_view> tiles;
    std::vector<NavCarvedView> carved;
};

std::string NavCacheWrite(std::uint64_t key, const std::vector<std::string>& layers,
                          const std::vector<std::string>& tiles, const std::vector<NavCarvedTiles::Entry>& carved) {
    std::string out(kNavCacheMagic, sizeof kNavCacheMagic);
    NavPut(out, key);
    NavPut(out, static_cast<std::uint32_t>(layers.size()));
    for (const std::string& layer : layers) NavPutRecord(out, layer);
    NavPut(out, static_cast<std::uint32_t>(tiles.size()));
    for (const std::string& tile : tiles) NavPutRecord(out, tile);
    NavPut(out, static_cast<std::uint32_t>(carved.size()));
    for (const NavCarvedTiles::Entry& e : carved) {
        NavPut(out, static_cast<std::int32_t>(e.tx));
        NavPut(out, static_cast<std::int32_t>(e.ty));
        NavPut(out, static_cast<std::int32_t>(e.layer));
        NavPutRecord(out, e.obstacles);
        NavPutRecord(out, e.tile());
    }
    NavPut(out, NavChecksum(out));
    return out;
}

// Whether a navmesh tile's counts fit its size exactly, laid out as Detour lays it out when it adds the tile.
bool NavTileFits(std::string_view tile) {
    if (tile.size() < sizeof(dtMeshHeader)) return false;
    dtMeshHeader h{};
    std::memcpy(&h, tile.data(), sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return false;
    const int counts[] = {h.polyCount,       h.vertCount,      h.maxLinkCount, h.detailMeshCount,
                          h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
    for (int c : counts) {
        if (c < 0 || c > (1 << 20)) return false;
    }
    const auto align = [](std::size_t n) { return (n + 3) & ~std::size_t{3}; };
    const auto n = [](int c) { return static_cast<std::size_t>(c); };
    const std::size_t size = align(sizeof(dtMeshHeader)) + align(sizeof(float) * 3 * n(h.vertCount)) +
                             align(sizeof(dtPoly) * n(h.polyCount)) + align(sizeof(dtLink) * n(h.maxLinkCount)) +
                             align(sizeof(dtPolyDetail) * n(h.detailMeshCount)) +
                             align(sizeof(float) * 3 * n(h.detailVertCount)) + align(4 * n(h.detailTriCount)) +
                             align(sizeof(dtBVNode) * n(h.bvNodeCount)) +
                             align(sizeof(dtOffMeshConnection) * n(h.offMeshConCount));
    return size == tile.size();
}

enum class NavCacheRead { Ok, Damaged, Stale };

// Checks the whole file before anything is used: sizes are never trusted past the bytes that are there.
NavCacheRead NavCacheParse(std::string_view file, std::uint64_t key, int maxLayers, int maxTiles,
                           NavCacheContents& out, std::string& why) {
    out = {};
    constexpr std::size_t kFixed = sizeof kNavCacheMagic + sizeof(std::uint64_t) * 2 + sizeof(std::uint32_t) * 3;
    if (file.size() >= sizeof kNavCacheMagic && std::memcmp(file.data(), kNavCacheMagic, kNavCacheFamily) == 0 &&
        std::memcmp(file.data(), kNavCacheMagic, sizeof kNavCacheMagic) != 0) {
        return NavCacheRead::Stale;  // written by another version of the game
    }
    if (file.size() < kFixed || std::memcmp(file.data(), kNavCacheMagic, sizeof kNavCacheMagic) != 0) {
        why = "not a navmesh file";
        return NavCacheRead::Damaged;
    }
    std::uint64_t stored = 0;
    std::string_view tail = file.substr(file.size() - sizeof stored);
    NavGet(tail, stored);
    std::string_view in = file.substr(0, file.size() - sizeof stored);
    if (NavChecksum(in) != stored) {
        why = "checksum mismatch";
        return NavCacheRead::Damaged;
    }
    in.remove_prefix(sizeof kNavCacheMagic);
    std::uint64_t fileKey = 0;
    NavGet(in, fileKey);
    if (fileKey != key) return NavCacheRead::Stale;
    std::uint32_t count = 0;
    NavGet(in, count);
    if (count > static_cast<std::uint32_t>(maxLayers)) {
        why = "too many layers";
        return NavCacheRead::Damaged;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string_view layer;
        if (!NavGetRecord(in, layer) || layer.size() < sizeof(dtTileCacheLayerHeader)) {
            why = "a layer runs past the end";
            return NavCacheRead::Damaged;
        }
        dtTileCacheLayerHeader header{};
        std::memcpy(&header, layer.data(), sizeof header);
        if (header.magic != DT_TILECACHE_MAGIC || header.version != DT_TILECACHE_VERSION) {
            why = "a layer has a wrong header";
            return NavCacheRead::Damaged;
        }
        out.layers.push_back(layer);
    }
    if (!NavGet(in, count) || count > static_cast<std::uint32_t>(maxTiles)) {
        why = "too many tiles";
        return NavCacheRead::Damaged;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string_view tile;
        if (!NavGetRecord(in, tile) || !NavTileFits(tile)) {
            why = "a tile does not fit its size";
            return NavCacheRead::Damaged;
        }
        out.tiles.push_back(tile);
    }
    if (!NavGet(in, count) || count > static_cast<std::uint32_t>(maxLayers) * 4) {
        why = "too many carved tiles";
        return NavCacheRead::Damaged;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::int32_t cell[3] = {};
        NavCarvedView v;
        const bool read = NavGet(in, cell[0]) && NavGet(in, cell[1]) && NavGet(in, cell[2]) &&
                          NavGetRecord(in, v.obstacles) && NavGetRecord(in, v.tile);
        if (!read || v.obstacles.size() % kNavObstacleBytes != 0 || !NavTileFits(v.tile)) {
            why = "a carved tile does not fit its size";
            return NavCacheRead::Damaged;
        }
        dtMeshHeader header{};
        std::memcpy(&header, v.tile.data(), sizeof header);
        if (header.x != cell[0] || header.y != cell[1] || header.layer != cell[2]) {
            why = "a carved tile is not where it says";
            return NavCacheRead::Damaged;
        }
        v.tx = cell[0];
        v.ty = cell[1];
        v.layer = cell[2];
        out.carved.push_back(v);
    }
    if (!in.empty()) {
        why = "bytes after the last tile";
        return NavCacheRead::Damaged;
    }
    return NavCacheRead::Ok;
}

}  // namespace

bool NavigationSystem::builtFromCache() const { return impl_->source == Source::Cache; }

NavigationSystem::Source NavigationSystem::builtFrom() const { return impl_->source; }

int NavigationSystem::carvedTilesTaken() const { return impl_->carved.taken; }

std::string NavigationSystem::BakedFile() const {
    const Impl& d = *impl_;
    if (d.keptLayers.empty()) return {};
    return NavCacheWrite(d.key, d.keptLayers, d.keptTiles, d.carved.entries);
}

bool NavigationSystem::KeepPendingCache() {
    Impl& d = *impl_;
    if (d.pendingCache.empty() || cacheFile.empty()) return false;
    std::string error;
    const bool written = fs::AtomicWrite(cacheFile, d.pendingCache, &error);
    if (!written) {
        std::string message = "Navigation: cannot keep the navmesh cache: ";
        message += error;
        Log::Warning(message);
    }
    d.pendingCache.clear();
    return written;
}

bool NavigationSystem::built() const { return impl_->navMesh != nullptr; }

bool NavigationSystem::EnsureBuilt() {
    if (built()) return true;
    if (impl_->buildFailed) return false;
    return Build();
}

bool NavigationSystem::Build() {
    Impl& d = *impl_;
    // Walkers leave the old crowd and obstacles the old tile cache; both come back below.
    for (NavMeshAgent* agent : d.agents) {
        agent->crowdIndex_ = -1;
        agent->walking_ = false;
        agent->velocity_ = {};
        agent->currentSpeed_ = 0;
        if (agent->hasDestination_ && !agent->arrived_) agent->needsPath_ = true;
    }
    for (NavMeshObstacle* obstacle : d.obstacles) {
        obstacle->carved_ = false;
        obstacle->ref_ = 0;
    }
    d.crowd.reset();
    d.query.reset();
    d.navMesh.reset();
    d.tileCache.reset();
    d.byCrowdIndex.clear();
    d.walking = 0;
    d.buildFailed = true;
    const NavMeshBuildSettings s = settings;
    d.built = s;

    struct Footprint {
        float verts[12];
        float hmin, hmax;
    };
    std::vector<Footprint> footprints;
    TriangleSoup soup;
    float bmin[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float bmax[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    bool anyFloor = false;
    for (Component* c : d.world->components()) {
        if (c->destroyed() || !c->isActiveAndEnabled()) continue;
        const Matrix3x4& m = c->transform().localToWorldMatrix();
        const std::size_t before = soup.vertices.size();
        if (auto* floor = dynamic_cast<NavWalkable*>(c)) {
            soup.AddBox(m, floor->center, floor->size, RC_WALKABLE_AREA, true);
            anyFloor = true;
        } else if (auto* solid = dynamic_cast<NavStatic*>(c)) {
            soup.AddBox(m, solid->center, solid->size, RC_NULL_AREA, false);
            // Faces alone leave the inside of a wide box hollow; its whole footprint is cut out below.
            Footprint f;
            const std::size_t first = soup.vertices.size() - 36 * 3;
            f.hmin = FLT_MAX;
            f.hmax = -FLT_MAX;
            for (std::size_t i = first + 1; i < soup.vertices.size(); i += 3) {
                f.hmin = std::min(f.hmin, soup.vertices[i]);
                f.hmax = std::max(f.hmax, soup.vertices[i]);
            }
            f.hmin -= s.agentClimb;
            const Vector3 h = solid->size * 0.5f;
            const float corners[4][2] = {{-h.x, -h.z}, {h.x, -h.z}, {h.x, h.z}, {-h.x, h.z}};
            for (int k = 0; k < 4; ++k) {
                const Vector3 w = m.MultiplyPoint(solid->center + Vector3{corners[k][0], 0, corners[k][1]});
                f.verts[k * 3] = w.x;
                f.verts[k * 3 + 1] = w.y;
                f.verts[k * 3 + 2] = w.z;
            }
            footprints.push_back(f);
        } else {
            continue;
        }
        for (std::size_t i = before; i < soup.vertices.size(); i += 3) {
            for (int k = 0; k < 3; ++k) {
                bmin[k] = std::min(bmin[k], soup.vertices[i + k]);
                bmax[k] = std::max(bmax[k], soup.vertices[i + k]);
            }
        }
    }
    if (!anyFloor) {
        Log::Error("Navigation: the scene has no walkable floor");
        return false;
    }
    bmax[1] += s.agentHeight;  // room above the highest floor

    // What the layers are made of: the cache holds for the same floors, statics and settings only.
    NavHash key;
    key.Value(std::uint32_t{2});  // layout of what follows
    key.Bytes(soup.vertices.data(), soup.vertices.size() * sizeof(float));
    key.Bytes(soup.areas.data(), soup.areas.size());
    for (const Footprint& f : footprints) {
        key.Bytes(f.verts, sizeof f.verts);
        key.Value(f.hmin);
        key.Value(f.hmax);
    }
    for (float v : {s.agentRadius, s.agentHeight, s.agentClimb, s.maxSlopeDegrees, s.cellSize, s.cellHeight})
        key.Value(v);
    key.Value(s.tileCells);
    key.Value(DT_TILECACHE_VERSION);
    key.Value(DT_NAVMESH_VERSION);

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlopeDegrees;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 0;
    cfg.mergeRegionArea = 0;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.tileSize = s.tileCells;
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.detailSampleDist = s.cellSize * 6;
    cfg.detailSampleMaxError = s.cellHeight;

    // And how they are made: a change of the build's own constants makes the cache stale too.
    for (int v : {cfg.walkableHeight, cfg.walkableClimb, cfg.walkableRadius, cfg.maxEdgeLen, cfg.minRegionArea,
                  cfg.mergeRegionArea, cfg.maxVertsPerPoly, cfg.borderSize, kMaxLayersPerTile})
        key.Value(v);
    for (float v : {cfg.maxSimplificationError, cfg.detailSampleDist, cfg.detailSampleMaxError}) key.Value(v);

    int gridW = 0, gridH = 0;
    rcCalcGridSize(bmin, bmax, cfg.cs, &gridW, &gridH);
    const int tilesX = (gridW + cfg.tileSize - 1) / cfg.tileSize;
    const int tilesZ = (gridH + cfg.tileSize - 1) / cfg.tileSize;
    const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;

    dtTileCacheParams tcp{};
    dtVcopy(tcp.orig, bmin);
    tcp.cs = cfg.cs;
    tcp.ch = cfg.ch;
    tcp.width = cfg.tileSize;
    tcp.height = cfg.tileSize;
    tcp.walkableHeight = s.agentHeight;
    tcp.walkableRadius = s.agentRadius;
    tcp.walkableClimb = s.agentClimb;
    tcp.maxSimplificationError = cfg.maxSimplificationError;
    tcp.maxTiles = tilesX * tilesZ * kMaxLayersPerTile;
    tcp.maxObstacles = s.maxObstacles;
    d.tileCache.reset(dtAllocTileCache());
    if (!d.tileCache || dtStatusFailed(d.tileCache->init(&tcp, &d.allocator, &d.compressor, &d.meshProcess))) {
        Log::Error("Navigation: tile cache set-up failed");
        d.tileCache.reset();
        return false;
    }

    int tileBits = 1;
    while ((1 << tileBits) < tcp.maxTiles) ++tileBits;
    tileBits = std::min(tileBits, 14);
    dtNavMeshParams nmp{};
    dtVcopy(nmp.orig, bmin);
    nmp.tileWidth = tileWorld;
    nmp.tileHeight = tileWorld;
    nmp.maxTiles = 1 << tileBits;
    nmp.maxPolys = 1 << (22 - tileBits);
    d.navMesh.reset(dtAllocNavMesh());
    if (!d.navMesh || dtStatusFailed(d.navMesh->init(&nmp))) {
        Log::Error("Navigation: navmesh set-up failed");
        d.navMesh.reset();
        d.tileCache.reset();
        return false;
    }

    d.key = key.value;
    d.source = Source::Built;
    d.sourceBytes.clear();
    d.keptLayers.clear();
    d.keptTiles.clear();
    d.carved.Reset(d.tileCache.get());
    d.compressor.carved = &d.carved;
    d.meshProcess.carved = nullptr;
    d.meshProcess.builtTiles = nullptr;
    // A file whose layers or tiles do not fit leaves what it put in behind, with a fresh tile cache and navmesh.
    const auto fresh = [&]() -> bool {
        d.carved.Reset(nullptr);
        d.tileCache.reset(dtAllocTileCache());
        d.navMesh.reset(dtAllocNavMesh());
        d.sourceBytes.clear();
        const bool made = d.tileCache && d.navMesh &&
                          dtStatusSucceed(d.tileCache->init(&tcp, &d.allocator, &d.compressor, &d.meshProcess)) &&
                          dtStatusSucceed(d.navMesh->init(&nmp));
        d.carved.Reset(d.tileCache.get());
        return made;
    };
    const auto place = [&](const NavCacheContents& contents) -> bool {
        for (std::string_view layer : contents.layers) {
            auto* data = reinterpret_cast<unsigned char*>(const_cast<char*>(layer.data()));
            if (reinterpret_cast<std::uintptr_t>(data) % alignof(dtTileCacheLayerHeader) != 0) return false;
            dtCompressedTileRef ref = 0;
            // Not the tile cache's to free: the bytes stay in sourceBytes.
            if (dtStatusFailed(d.tileCache->addTile(data, static_cast<int>(layer.size()), 0, &ref))) return false;
            d.carved.AddLayer(data, static_cast<int>(layer.size()), ref);
        }
        // In the order the build made them, so the navmesh's tiles, links and references come out the same.
        for (std::string_view tile : contents.tiles) {
            if (!NavPlaceTile(*d.navMesh, tile)) return false;
        }
        for (const NavCarvedView& v : contents.carved) {
            NavCarvedTiles::Entry e;
            e.tx = v.tx;
            e.ty = v.ty;
            e.layer = v.layer;
            e.obstacles.assign(v.obstacles);
            e.kept = v.tile;
            d.carved.entries.push_back(std::move(e));
        }
        return true;
    };
    // Whether the navmesh was taken from `bytes`; a damaged file (not a stale one) is a warning naming it.
    const auto take = [&](std::string bytes, const std::string& what) -> bool {
        d.sourceBytes = std::move(bytes);
        NavCacheContents contents;
        std::string why;
        const NavCacheRead read = NavCacheParse(d.sourceBytes, key.value, tcp.maxTiles, nmp.maxTiles, contents, why);
        if (read == NavCacheRead::Ok) {
            if (place(contents)) return true;
            why = "its tiles do not fit";
        }
        if (read != NavCacheRead::Stale) {
            std::string message = "Navigation: ";
            message += what;
            message += " is damaged (";
            message += why;
            message += "); building anew";
            Log::Warning(message);
        }
        return false;
    };
    const auto unreadable = [](const std::string& what, const std::string& error) {
        std::string message = "Navigation: ";
        message += what;
        message += " is damaged (";
        message += error;
        message += "); building anew";
        Log::Warning(message);
    };

    bool ok = true;
    if (!cacheFile.empty()) {
        std::string what = "the navmesh cache '";
        what += cacheFile;
        what += "'";
        fs::StoredFileRead file = fs::ReadStoredFile(cacheFile, kNavCacheLimit);
        if (file.bytes) {
            if (take(std::move(*file.bytes), what)) {
                d.source = Source::Cache;
            } else {
                ok = fresh();
            }
        } else if (file.problem != fs::ReadProblem::Missing) {
            unreadable(what, file.error);
        }
    }
    if (ok && d.source == Source::Built && !bakedResource.empty()) {
        const std::filesystem::path path = Resources::ResolveFile(bakedResource);
        if (!path.empty()) {
            std::string what = "the shipped navmesh '";
            what += path.generic_string();
            what += "'";
            std::string error;
            std::optional<std::string> file = input_file::Read(path.string(), &error);
            if (!file) {
                unreadable(what, error);
            } else if (take(std::move(*file), what)) {
                d.source = Source::Baked;
            } else {
                ok = fresh();
            }
        }
    }
    if (!ok) {
        Log::Error("Navigation: tile cache set-up failed");
        d.navMesh.reset();
        d.tileCache.reset();
        return false;
    }

    rcContext ctx(false);
    const int triangleCount = soup.count();
    // The layers and tiles made here, for the cache file and the shipped one.
    const bool bake = !cacheFile.empty();
    const bool keep = bake || keepCarvedTiles;
    std::vector<std::string> layersMade;
    std::vector<std::string> tilesMade;
    d.pendingCache.clear();
    for (int tz = 0; tz < tilesZ && ok && d.source == Source::Built; ++tz) {
        for (int tx = 0; tx < tilesX && ok; ++tx) {
            rcConfig tcfg = cfg;
            tcfg.bmin[0] = bmin[0] + static_cast<float>(tx) * tileWorld;
            tcfg.bmin[1] = bmin[1];
            tcfg.bmin[2] = bmin[2] + static_cast<float>(tz) * tileWorld;
            tcfg.bmax[0] = tcfg.bmin[0] + tileWorld;
            tcfg.bmax[1] = bmax[1];
            tcfg.bmax[2] = tcfg.bmin[2] + tileWorld;
            const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
            tcfg.bmin[0] -= border;
            tcfg.bmin[2] -= border;
            tcfg.bmax[0] += border;
            tcfg.bmax[2] += border;

            Owned<rcHeightfield> solid(rcAllocHeightfield());
            Owned<rcCompactHeightfield> compact(rcAllocCompactHeightfield());
            Owned<rcHeightfieldLayerSet> layers(rcAllocHeightfieldLayerSet());
            ok = solid && compact && layers &&
                 rcCreateHeightfield(&ctx, *solid, tcfg.width, tcfg.height, tcfg.bmin, tcfg.bmax, tcfg.cs, tcfg.ch) &&
                 rcRasterizeTriangles(&ctx, soup.vertices.data(), soup.areas.data(), triangleCount, *solid,
                                      tcfg.walkableClimb);
            if (!ok) break;
            rcFilterLowHangingWalkableObstacles(&ctx, tcfg.walkableClimb, *solid);
            rcFilterLedgeSpans(&ctx, tcfg.walkableHeight, tcfg.walkableClimb, *solid);
            rcFilterWalkableLowHeightSpans(&ctx, tcfg.walkableHeight, *solid);
            ok = rcBuildCompactHeightfield(&ctx, tcfg.walkableHeight, tcfg.walkableClimb, *solid, *compact);
            if (!ok) break;
            for (const Footprint& f : footprints) {
                rcMarkConvexPolyArea(&ctx, f.verts, 4, f.hmin, f.hmax, RC_NULL_AREA, *compact);
            }
            ok = rcErodeWalkableArea(&ctx, tcfg.walkableRadius, *compact) &&
                 rcBuildHeightfieldLayers(&ctx, *compact, tcfg.borderSize, tcfg.walkableHeight, *layers);
            if (!ok) break;
            for (int i = 0; i < std::min(layers->nlayers, kMaxLayersPerTile) && ok; ++i) {
                const rcHeightfieldLayer& layer = layers->layers[i];
                // Zeroed whole, padding too: the header's bytes go into the files, which must come out the same.
                dtTileCacheLayerHeader header;
                std::memset(&header, 0, sizeof header);
                header.magic = DT_TILECACHE_MAGIC;
                header.version = DT_TILECACHE_VERSION;
                header.tx = tx;
                header.ty = tz;
                header.tlayer = i;
                dtVcopy(header.bmin, layer.bmin);
                dtVcopy(header.bmax, layer.bmax);
                header.width = static_cast<unsigned char>(layer.width);
                header.height = static_cast<unsigned char>(layer.height);
                header.minx = static_cast<unsigned char>(layer.minx);
                header.maxx = static_cast<unsigned char>(layer.maxx);
                header.miny = static_cast<unsigned char>(layer.miny);
                header.maxy = static_cast<unsigned char>(layer.maxy);
                header.hmin = static_cast<unsigned short>(layer.hmin);
                header.hmax = static_cast<unsigned short>(layer.hmax);
                unsigned char* data = nullptr;
                int dataSize = 0;
                ok = dtStatusSucceed(dtBuildTileCacheLayer(&d.compressor, &header, layer.heights, layer.areas,
                                                           layer.cons, &data, &dataSize));
                if (ok && keep)
                    layersMade.emplace_back(reinterpret_cast<const char*>(data), static_cast<std::size_t>(dataSize));
                dtCompressedTileRef ref = 0;
                ok = ok && dtStatusSucceed(d.tileCache->addTile(data, dataSize, DT_COMPRESSEDTILE_FREE_DATA, &ref));
                if (!ok && data != nullptr) dtFree(data);
                if (ok) d.carved.AddLayer(data, dataSize, ref);
            }
        }
    }
    d.meshProcess.captureFailed = false;
    d.meshProcess.builtTiles = keep ? &tilesMade : nullptr;
    for (int tz = 0; tz < tilesZ && ok && d.source == Source::Built; ++tz) {
        for (int tx = 0; tx < tilesX && ok; ++tx) {
            ok = dtStatusSucceed(d.tileCache->buildNavMeshTilesAt(tx, tz, d.navMesh.get()));
        }
    }
    d.meshProcess.builtTiles = nullptr;
    d.meshProcess.carved = keepCarvedTiles ? &d.carved : nullptr;
    d.query.reset(dtAllocNavMeshQuery());
    ok = ok && d.query && dtStatusSucceed(d.query->init(d.navMesh.get(), kQueryNodes));
    if (ok && s.steering == NavSteering::Crowd) {
        d.crowd.reset(dtAllocCrowd());
        ok = d.crowd && d.crowd->init(s.maxWalkingAgents, std::max(s.agentRadius, 1.0f), d.navMesh.get());
    }
    if (!ok) {
        Log::Error("Navigation: building the navmesh failed");
        d.crowd.reset();
        d.query.reset();
        d.navMesh.reset();
        d.tileCache.reset();
        return false;
    }
    if (d.crowd) {
        dtQueryFilter* crowdFilter = d.crowd->getEditableFilter(0);
        crowdFilter->setIncludeFlags(kWalkFlag);
        crowdFilter->setExcludeFlags(0);
        // Avoidance qualities by ObstacleAvoidanceType; None turns avoidance off per agent instead.
        const unsigned char grids[4][3] = {{5, 1, 1}, {5, 2, 1}, {7, 2, 2}, {7, 2, 3}};
        for (int q = 0; q < 4; ++q) {
            dtObstacleAvoidanceParams p = *d.crowd->getObstacleAvoidanceParams(0);
            p.velBias = 0.4f;
            p.adaptiveDivs = grids[q][0];
            p.adaptiveRings = grids[q][1];
            p.adaptiveDepth = grids[q][2];
            d.crowd->setObstacleAvoidanceParams(q, &p);
        }
        d.byCrowdIndex.assign(static_cast<std::size_t>(s.maxWalkingAgents), nullptr);
    }
    d.buildFailed = false;
    if (d.source == Source::Built && keep && !d.meshProcess.captureFailed) {
        if (bake) {
            d.pendingCache = NavCacheWrite(key.value, layersMade, tilesMade, {});
            if (writeCache) KeepPendingCache();
        }
        if (keepCarvedTiles) {
            d.keptLayers = std::move(layersMade);
            d.keptTiles = std::move(tilesMade);
        }
    }
    // Obstacles that were carving carve again in the next update; walkers rejoin there too.
    return true;
}

// ---- queries ----

bool NavigationSystem::SamplePosition(Vector3 source, float maxDistance, NavMeshHit& hit) {
    hit = {};
    if (!EnsureBuilt() || maxDistance < 0) return false;
    const float extents[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    if (!impl_->Nearest(source, extents, ref, nearest)) return false;
    const Vector3 p = ToVector(nearest);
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

bool NavigationSystem::PlanCorners(Vector3 from, Vector3 to, std::vector<Vector3>& out, NavMeshPathStatus& result) {
    out.clear();
    result = NavMeshPathStatus::PathInvalid;
    Impl& d = *impl_;
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    if (!d.Nearest(from, kSnapExtents, startRef, start) || !d.Nearest(to, kSnapExtents, endRef, end)) return false;
    dtPolyRef polys[kMaxPathPolys];
    int polyCount = 0;
    const dtStatus status = d.query->findPath(startRef, endRef, start, end, &d.filter, polys, &polyCount, kMaxPathPolys);
    if (dtStatusFailed(status) || polyCount == 0) return false;
    float endPoint[3];
    dtVcopy(endPoint, end);
    const bool complete = polys[polyCount - 1] == endRef;
    if (!complete) d.query->closestPointOnPoly(polys[polyCount - 1], end, endPoint, nullptr);
    float corners[kMaxPathPolys * 3];
    int cornerCount = 0;
    d.query->findStraightPath(start, endPoint, polys, polyCount, corners, nullptr, nullptr, &cornerCount, kMaxPathPolys);
    if (cornerCount == 0) return false;
    // Room for a typical path at once, so that an agent's later plans reuse it.
    out.reserve(std::max<std::size_t>(out.size() + static_cast<std::size_t>(cornerCount), 16));
    for (int i = 0; i < cornerCount; ++i) out.push_back(ToVector(&corners[i * 3]));
    result = complete ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial;
    return true;
}

bool NavigationSystem::Raycast(Vector3 from, Vector3 to, NavMeshHit& hit) {
    hit = {};
    if (!EnsureBuilt()) return false;
    Impl& d = *impl_;
    dtPolyRef startRef = 0;
    float start[3];
    if (!d.Nearest(from, kSnapExtents, startRef, start)) {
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
        hit.distance = Vector3::Distance(ToVector(start), to);
        return false;
    }
    const Vector3 s = ToVector(start);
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
    return ToVector(result);
}

// ---- agents ----

void NavigationSystem::AddAgent(NavMeshAgent& agent) {
    agent.system_ = this;
    agent.crowdIndex_ = -1;
    agent.walking_ = false;
    agent.agentOrder_ = impl_->nextAgentOrder++;
    agent.busy_ = false;
    impl_->agents.push_back(&agent);
}

void NavigationSystem::RemoveAgent(NavMeshAgent& agent) {
    AgentPark(agent);
    auto& list = impl_->agents;
    list.erase(std::remove(list.begin(), list.end(), &agent), list.end());
    if (agent.busy_) {
        auto& busy = impl_->busy;
        busy.erase(std::remove(busy.begin(), busy.end(), &agent), busy.end());
        agent.busy_ = false;
    }
    agent.system_ = nullptr;
}

void NavigationSystem::AgentPark(NavMeshAgent& agent) {
    Impl& d = *impl_;
    if (agent.crowdIndex_ >= 0 && d.crowd) {
        d.crowd->removeAgent(agent.crowdIndex_);
        d.byCrowdIndex[static_cast<std::size_t>(agent.crowdIndex_)] = nullptr;
    }
    if (agent.walking_) --d.walking;
    agent.walking_ = false;
    agent.crowdIndex_ = -1;
    agent.velocity_ = {};
    agent.currentSpeed_ = 0;
}

bool NavigationSystem::AgentJoin(NavMeshAgent& agent, Vector3 position) {
    Impl& d = *impl_;
    if (agent.crowdIndex_ >= 0) return true;
    if (!d.crowd) return false;
    dtCrowdAgentParams p{};
    p.radius = agent.radius;
    p.height = agent.height;
    p.maxAcceleration = agent.acceleration;
    p.maxSpeed = agent.speed;
    p.collisionQueryRange = agent.radius * 6.0f;
    p.pathOptimizationRange = agent.radius * 30.0f;
    p.separationWeight = 1.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_SEPARATION;
    const int avoidance = static_cast<int>(agent.obstacleAvoidanceType);
    if (agent.obstacleAvoidanceType != ObstacleAvoidanceType::None) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    p.obstacleAvoidanceType = static_cast<unsigned char>(std::clamp(avoidance, 0, 3));
    p.queryFilterType = 0;
    p.userData = &agent;
    const float pos[3] = {position.x, position.y, position.z};
    const int index = d.crowd->addAgent(pos, &p);
    if (index < 0) return false;
    const dtCrowdAgent* a = d.crowd->getAgent(index);
    if (a->state == DT_CROWDAGENT_STATE_INVALID) {  // not on the navmesh
        d.crowd->removeAgent(index);
        return false;
    }
    agent.crowdIndex_ = index;
    agent.walking_ = true;
    d.MarkBusy(agent);  // a rebuild may hand it to the path followers
    d.byCrowdIndex[static_cast<std::size_t>(index)] = &agent;
    ++d.walking;
    agent.appliedSpeed_ = agent.speed;
    agent.appliedAcceleration_ = agent.acceleration;
    agent.appliedRadius_ = agent.radius;
    agent.appliedHeight_ = agent.height;
    agent.appliedAvoidance_ = avoidance;
    agent.lastWritten_ = agent.transform().position();
    return true;
}

bool NavigationSystem::AgentSetDestination(NavMeshAgent& agent, Vector3 target) {
    if (!EnsureBuilt()) return false;
    Impl& d = *impl_;
    dtPolyRef targetRef = 0;
    float snapped[3];
    if (!d.Nearest(target, kSnapExtents, targetRef, snapped)) return false;
    agent.destination_ = ToVector(snapped);
    agent.pathEnd_ = agent.destination_;
    agent.hasDestination_ = true;
    agent.arrived_ = false;
    agent.pathStatus_ = NavMeshPathStatus::PathComplete;
    if (agent.stopped_) return true;
    if (!d.crowd) {
        // Planned in the next navigation phase, so a burst of destinations in one frame costs one plan each.
        FollowerStart(agent);
        agent.needsPath_ = true;
        return true;
    }
    if (!AgentJoin(agent, agent.transform().position())) {
        agent.needsPath_ = true;  // tried again each phase
        d.MarkBusy(agent);
        return true;
    }
    agent.needsPath_ = false;
    d.crowd->requestMoveTarget(agent.crowdIndex_, targetRef, snapped);
    return true;
}

bool NavigationSystem::AgentWarp(NavMeshAgent& agent, Vector3 position) {
    if (!EnsureBuilt()) return false;
    Impl& d = *impl_;
    dtPolyRef ref = 0;
    float snapped[3];
    if (!d.Nearest(position, kSnapExtents, ref, snapped)) return false;
    const bool walking = agent.walking_;
    AgentPark(agent);
    const Vector3 p = ToVector(snapped);
    agent.transform().SetPosition(p);
    agent.lastWritten_ = p;
    if (walking && agent.hasDestination_) AgentSetDestination(agent, agent.destination_);
    return true;
}

float NavigationSystem::FollowerRemaining(const NavMeshAgent& agent, Vector3 here) {
    if (!agent.walking_ || agent.needsPath_ || agent.nextCorner_ >= agent.corners_.size()) {
        return NavFlatDistance(here, agent.pathEnd_);
    }
    return NavFlatDistance(here, agent.corners_[agent.nextCorner_]) + agent.cornersAfter_[agent.nextCorner_];
}

float NavigationSystem::AgentRemaining(const NavMeshAgent& agent) const {
    if (!agent.hasDestination_) return 0;
    const Vector3 here = agent.transform().position();
    const Impl& d = *impl_;
    if (!d.crowd) return FollowerRemaining(agent, here);
    if (agent.crowdIndex_ < 0 || !d.crowd) return Vector3::Distance(here, agent.pathEnd_);
    const dtCrowdAgent* a = const_cast<dtCrowd&>(*d.crowd).getAgent(agent.crowdIndex_);
    if (a->targetState != DT_CROWDAGENT_TARGET_VALID || a->ncorners == 0) {
        return Vector3::Distance(here, agent.pathEnd_);
    }
    float length = 0;
    Vector3 previous = ToVector(a->npos);
    for (int i = 0; i < a->ncorners; ++i) {
        const Vector3 corner = ToVector(&a->cornerVerts[i * 3]);
        length += Vector3::Distance(previous, corner);
        previous = corner;
    }
    if ((a->cornerFlags[a->ncorners - 1] & DT_STRAIGHTPATH_END) == 0) {
        length += Vector3::Distance(previous, agent.pathEnd_);
    }
    return length;
}

bool NavigationSystem::AgentPathPending(const NavMeshAgent& agent) const {
    if (!agent.hasDestination_ || agent.stopped_ || agent.arrived_) return false;
    if (agent.needsPath_) return true;
    if (agent.crowdIndex_ < 0 || !impl_->crowd) return false;
    const dtCrowdAgent* a = const_cast<dtCrowd&>(*impl_->crowd).getAgent(agent.crowdIndex_);
    return a->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           a->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           a->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// ---- obstacles ----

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

namespace {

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

// ---- the frame ----

int NavigationSystem::walkingAgentCount() const { return impl_->walking; }

int NavigationSystem::carvedObstacleCount() const {
    int count = 0;
    for (const NavMeshObstacle* o : impl_->obstacles) count += o->carved_ ? 1 : 0;
    return count;
}

NavSteering NavigationSystem::steering() const { return impl_->built.steering; }

void NavigationSystem::Update(float dt) {
    Impl& d = *impl_;
    if (d.agents.empty() && d.obstacles.empty() && !built()) return;
    if (!EnsureBuilt()) return;
    const bool changed = UpdateCarving(dt);
    if (d.crowd) {
        UpdateCrowd(dt);
    } else {
        UpdateFollowers(dt, changed);
    }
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
            const bool moved = o->placed_ && (Vector3::Distance(p, o->carvedPosition_) > o->carvingMoveThreshold ||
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
        for (int i = 0; i < 64 && !upToDate; ++i) {
            d.tileCache->update(0, d.navMesh.get(), &upToDate);
            d.carved.PlacePending(*d.navMesh);
        }
        if (!waiting) break;
    }
    return changed;
}

void NavigationSystem::UpdateCrowd(float dt) {
    Impl& d = *impl_;
    // Agents: settings changes, moved transforms, waiting destinations.
    for (NavMeshAgent* agent : d.agents) {
        if (agent->needsPath_ && agent->hasDestination_ && !agent->stopped_) {
            agent->needsPath_ = false;
            AgentSetDestination(*agent, agent->destination_);
        }
        if (agent->crowdIndex_ < 0) continue;
        const Vector3 here = agent->transform().position();
        if (Vector3::Distance(here, agent->lastWritten_) > 1e-4f) {  // moved by game code: walk on from there
            AgentPark(*agent);
            AgentSetDestination(*agent, agent->destination_);
            if (agent->crowdIndex_ < 0) continue;
        }
        const int avoidance = static_cast<int>(agent->obstacleAvoidanceType);
        if (agent->speed != agent->appliedSpeed_ || agent->acceleration != agent->appliedAcceleration_ ||
            agent->radius != agent->appliedRadius_ || agent->height != agent->appliedHeight_ ||
            avoidance != agent->appliedAvoidance_) {
            dtCrowdAgentParams p = d.crowd->getAgent(agent->crowdIndex_)->params;
            p.maxSpeed = agent->speed;
            p.maxAcceleration = agent->acceleration;
            p.radius = agent->radius;
            p.height = agent->height;
            p.obstacleAvoidanceType = static_cast<unsigned char>(std::clamp(avoidance, 0, 3));
            if (agent->obstacleAvoidanceType == ObstacleAvoidanceType::None) {
                p.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
            } else {
                p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
            }
            d.crowd->updateAgentParameters(agent->crowdIndex_, &p);
            agent->appliedSpeed_ = agent->speed;
            agent->appliedAcceleration_ = agent->acceleration;
            agent->appliedRadius_ = agent->radius;
            agent->appliedHeight_ = agent->height;
            agent->appliedAvoidance_ = avoidance;
        }
    }
    if (d.walking == 0 || dt <= 0) return;

    d.crowd->update(dt, nullptr);

    // Write back; arrivals leave the crowd.
    for (std::size_t i = 0; i < d.byCrowdIndex.size(); ++i) {
        NavMeshAgent* agent = d.byCrowdIndex[i];
        if (agent == nullptr) continue;
        const dtCrowdAgent* a = d.crowd->getAgent(static_cast<int>(i));
        const Vector3 p = ToVector(a->npos);
        agent->transform().SetPosition(p);
        agent->lastWritten_ = p;
        agent->velocity_ = ToVector(a->vel);
        if (a->targetState == DT_CROWDAGENT_TARGET_FAILED) {
            agent->pathStatus_ = NavMeshPathStatus::PathInvalid;
            agent->arrived_ = true;
            AgentPark(*agent);
            continue;
        }
        if (a->targetState != DT_CROWDAGENT_TARGET_VALID) continue;
        // The crowd plans again when carving changes its corridor, so a partial path can become complete.
        agent->pathStatus_ = a->partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
        if (a->partial) {
            if (a->ncorners > 0) agent->pathEnd_ = ToVector(&a->cornerVerts[(a->ncorners - 1) * 3]);
        } else {
            agent->pathEnd_ = agent->destination_;
        }
        FaceVelocity(*agent, dt);
        // The corridor drops corners closer than a centimetre, so no corners at all means the end is reached.
        const bool endKnown =
            a->ncorners == 0 || (a->cornerFlags[a->ncorners - 1] & DT_STRAIGHTPATH_END) != 0;
        // Arrived when within stopping distance, or when the next step would carry it past that. A partial path
        // ends on the navmesh's edge, often in a corner, which avoidance keeps the agent off: near it, or stalled
        // before it, is as far as it gets.
        const float speed = agent->velocity_.Magnitude();
        const float step = speed * dt;
        const float close = a->partial ? std::max(agent->stoppingDistance, agent->radius * 2 + kArriveEpsilon)
                                       : std::max(agent->stoppingDistance, kArriveEpsilon);
        const float remaining = AgentRemaining(*agent);
        const bool stalled = a->partial && remaining < agent->radius * 4 && speed < 0.05f;
        if (endKnown && (remaining <= close + step || stalled)) {
            agent->arrived_ = true;
            AgentPark(*agent);
        }
    }
}


void NavigationSystem::FaceVelocity(NavMeshAgent& agent, float dt) {
    if (!agent.updateRotation) return;
    const Vector3 flat{agent.velocity_.x, 0, agent.velocity_.z};
    if (Vector3::Dot(flat, flat) <= 0.01f) return;
    Transform& t = agent.transform();
    const Quaternion now = t.rotation();
    if (agent.faceSettled_ && now == agent.facedRotation_) {
        const Vector3 f = agent.facedDirection_;
        const float dot = flat.x * f.x + flat.z * f.z;
        const float cross = flat.x * f.z - flat.z * f.x;
        if (dot > 0 && std::fabs(cross) <= 1e-4f * dot) return;  // still facing its way
    }
    const Quaternion want = Quaternion::LookRotation(flat);
    const float angle = Quaternion::Angle(now, want);
    const float step = agent.angularSpeed * dt;
    agent.faceSettled_ = angle <= step;
    if (angle >= 1e-3f) t.SetRotation(agent.faceSettled_ ? want : Quaternion::Slerp(now, want, step / angle));
    agent.facedDirection_ = flat;
    agent.facedRotation_ = t.rotation();
}

// ---- path following ----
// Each walker plans once and walks its corners; walkers neither avoid nor push each other and may pass through
// one another, which keeps a full bar's cost linear in its guests.

void NavigationSystem::FollowerStart(NavMeshAgent& agent) {
    if (agent.walking_) return;
    agent.walking_ = true;
    impl_->MarkBusy(agent);
    ++impl_->walking;
    agent.currentSpeed_ = 0;
    agent.velocity_ = {};
    agent.lastWritten_ = agent.transform().position();
}

void NavigationSystem::FollowerPlan(NavMeshAgent& agent, Vector3& here) {
    agent.needsPath_ = false;
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    if (!PlanCorners(here, agent.destination_, agent.corners_, status)) {
        // Off the navmesh, or its goal gone with a rebuild: it gives up where it stands.
        agent.pathStatus_ = NavMeshPathStatus::PathInvalid;
        agent.arrived_ = true;
        AgentPark(agent);
        return;
    }
    agent.pathStatus_ = status;
    agent.pathEnd_ = agent.corners_.back();
    const std::vector<Vector3>& corners = agent.corners_;
    agent.cornersAfter_.reserve(corners.capacity());
    agent.cornersAfter_.resize(corners.size());
    float after = 0;
    for (std::size_t i = corners.size(); i-- > 0;) {
        agent.cornersAfter_[i] = after;
        if (i > 0) after += NavFlatDistance(corners[i - 1], corners[i]);
    }
    // The first corner is its own position snapped onto the navmesh: only a walker clearly off the navmesh walks
    // there first, the others head for the next corner at once.
    const Vector3 start = agent.corners_.front();
    const bool onMesh = NavFlatDistance(start, here) <= agent.radius;
    agent.nextCorner_ = onMesh && agent.corners_.size() > 1 ? 1 : 0;
    if (onMesh && here.y != start.y) {  // stands on the navmesh's surface, as it walks on it
        here.y = start.y;
        agent.transform().SetPosition(here);
        agent.lastWritten_ = here;
    }
}

void NavigationSystem::FollowerAdvance(NavMeshAgent& agent, Vector3 here, float dt, bool planned) {
    // The distance left from where its transform stands: here, unless a plan just put it on the navmesh's surface
    // (under a parent, the transform's reading of that may differ from here in the last bit).
    float remaining = 0;
    // The flat distance from here to the next corner, when measured for the distance left: the first leg below.
    float firstLeg = 0;
    bool firstLegKnown = false;
    if (agent.hasDestination_) {
        const Vector3 at = planned ? agent.transform().position() : here;
        if (!agent.walking_ || agent.needsPath_ || agent.nextCorner_ >= agent.corners_.size()) {
            remaining = NavFlatDistance(at, agent.pathEnd_);
        } else {
            firstLeg = NavFlatDistance(at, agent.corners_[agent.nextCorner_]);
            firstLegKnown = at == here;
            remaining = firstLeg + agent.cornersAfter_[agent.nextCorner_];
        }
    }
    const float stop = std::max(agent.stoppingDistance, kArriveEpsilon);
    if (remaining > stop) {
        // Speeds up at its acceleration and brakes so that it comes to rest at its stopping distance.
        float speed = agent.speed;
        if (agent.acceleration > 0) {
            speed = std::min(speed, agent.currentSpeed_ + agent.acceleration * dt);
            // Braking only matters near the end: far from it the root is plainly above the speed, so skip it.
            const float room = 2 * agent.acceleration * (remaining - stop);
            if (!(room > speed * speed * 1.001f)) speed = std::min(speed, std::sqrt(room));
        }
        speed = std::max(speed, 0.0f);
        float budget = std::min(speed * dt, remaining - stop);
        float walked = 0;
        Vector3 p = here;
        const std::vector<Vector3>& corners = agent.corners_;
        while (budget > 0 && agent.nextCorner_ < corners.size()) {
            const Vector3 corner = corners[agent.nextCorner_];
            const float length = firstLegKnown ? firstLeg : NavFlatDistance(p, corner);
            firstLegKnown = false;
            if (length <= budget) {
                p = corner;
                budget -= length;
                walked += length;
                ++agent.nextCorner_;
            } else {
                p = p + (corner - p) * (budget / length);
                walked += budget;
                budget = 0;
            }
        }
        agent.currentSpeed_ = speed;
        agent.velocity_ = (p - here) / dt;
        agent.transform().SetPosition(p);
        agent.lastWritten_ = p;
        FaceVelocity(agent, dt);
        if (remaining - walked > stop + 1e-4f && agent.nextCorner_ < corners.size()) return;
    }
    agent.arrived_ = true;
    AgentPark(agent);
}

namespace {

// Hints only: the lines of an agent that a step of path following reads, and (once those are in) its transform's and
// its next corner's.
void NavPrefetchAgent(const NavMeshAgent& agent) {
    const auto* bytes = reinterpret_cast<const char*>(&agent);
    for (std::size_t line = 0; line < sizeof(NavMeshAgent); line += 64) __builtin_prefetch(bytes + line);
}

}  // namespace

void NavigationSystem::NavPrefetchPlace(const NavMeshAgent& agent) {
    const auto* transform = reinterpret_cast<const char*>(&agent.transform());
    __builtin_prefetch(transform);
    __builtin_prefetch(transform + 64);
    __builtin_prefetch(transform + 128);
    if (agent.nextCorner_ < agent.corners_.size()) {
        __builtin_prefetch(agent.corners_.data() + agent.nextCorner_);
        __builtin_prefetch(agent.cornersAfter_.data() + agent.nextCorner_);
    }
}

void NavigationSystem::UpdateFollowers(float dt, bool navmeshChanged) {
    Impl& d = *impl_;
    // Standing agents are not in the busy list; nothing in this loop adds to it (only the agent at hand starts).
    std::vector<NavMeshAgent*>& busy = d.busy;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < busy.size(); ++i) {
        NavMeshAgent* agent = busy[i];
        // Walkers are scattered over the heap: the next ones are fetched while this one walks.
        if (i + 2 < busy.size()) NavPrefetchAgent(*busy[i + 2]);
        if (i + 1 < busy.size()) NavPrefetchPlace(*busy[i + 1]);
        FollowerStep(*agent, dt, navmeshChanged);
        if (agent->walking_ || agent->needsPath_) {
            busy[kept++] = agent;
        } else {
            agent->busy_ = false;
        }
    }
    busy.resize(kept);
}

void NavigationSystem::FollowerStep(NavMeshAgent& agent, float dt, bool navmeshChanged) {
    // Destinations from before a rebuild walk on.
    if (!agent.walking_ && agent.needsPath_) {
        if (!agent.hasDestination_ || agent.stopped_ || agent.arrived_) {
            agent.needsPath_ = false;
            return;
        }
        FollowerStart(agent);
    }
    if (!agent.walking_) return;
    Vector3 here = agent.transform().position();
    // Moved by game code, or the navmesh changed under its path: planned again from where it is.
    if (navmeshChanged || (here != agent.lastWritten_ && Vector3::Distance(here, agent.lastWritten_) > 1e-4f)) {
        agent.needsPath_ = true;
    }
    const bool planned = agent.needsPath_;
    if (planned) {
        FollowerPlan(agent, here);
        if (!agent.walking_) return;
    }
    if (dt > 0) FollowerAdvance(agent, here, dt, planned);
}

// ---- the current world's facade ----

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
