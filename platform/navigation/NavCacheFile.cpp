// The navmesh file's layout, written and read back; the read checks every size against the bytes there.
#include "platform/navigation/NavCacheFile.h"

#include <DetourNavMesh.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <algorithm>
#include <cstring>

#include "platform/navigation/NavHash.h"

namespace platform {

namespace {

// The baked navmesh's file: magic, key, then three lists, each a count and its records: the tile cache's layers (a
// size and the bytes), the navmesh tiles built from them before any carving (the same), and tiles carved before
// (the layer's cell and layer, the obstacles marked into it, the tile); then a checksum of all before it. Records
// are padded to four bytes, so the layers can be used where they lie.
constexpr char kNavCacheMagic[8] = {'N', 'C', 'N', 'A', 'V', 'C', '0', '2'};
constexpr std::size_t kNavCacheFamily = 6;  // "NCNAVC": an older version is stale, not damaged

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

}  // namespace

std::string NavCacheFile::Write(std::uint64_t key, const std::vector<std::string>& layers,
                                const std::vector<std::string>& tiles,
                                const std::vector<NavCarvedTiles::Entry>& carved) {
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

NavCacheFile::Read NavCacheFile::Parse(std::string_view file, std::uint64_t key, int maxLayers, int maxTiles,
                                       NavCacheFile& out, std::string& why) {
    out = {};
    constexpr std::size_t kFixed = sizeof kNavCacheMagic + sizeof(std::uint64_t) * 2 + sizeof(std::uint32_t) * 3;
    if (file.size() >= sizeof kNavCacheMagic && std::memcmp(file.data(), kNavCacheMagic, kNavCacheFamily) == 0 &&
        std::memcmp(file.data(), kNavCacheMagic, sizeof kNavCacheMagic) != 0) {
        return Read::Stale;  // written by another version of the game
    }
    if (file.size() < kFixed || std::memcmp(file.data(), kNavCacheMagic, sizeof kNavCacheMagic) != 0) {
        why = "not a navmesh file";
        return Read::Damaged;
    }
    std::uint64_t stored = 0;
    std::string_view tail = file.substr(file.size() - sizeof stored);
    NavGet(tail, stored);
    std::string_view in = file.substr(0, file.size() - sizeof stored);
    if (NavChecksum(in) != stored) {
        why = "checksum mismatch";
        return Read::Damaged;
    }
    in.remove_prefix(sizeof kNavCacheMagic);
    std::uint64_t fileKey = 0;
    NavGet(in, fileKey);
    if (fileKey != key) return Read::Stale;
    std::uint32_t count = 0;
    NavGet(in, count);
    if (count > static_cast<std::uint32_t>(maxLayers)) {
        why = "too many layers";
        return Read::Damaged;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string_view layer;
        if (!NavGetRecord(in, layer) || layer.size() < sizeof(dtTileCacheLayerHeader)) {
            why = "a layer runs past the end";
            return Read::Damaged;
        }
        dtTileCacheLayerHeader header{};
        std::memcpy(&header, layer.data(), sizeof header);
        if (header.magic != DT_TILECACHE_MAGIC || header.version != DT_TILECACHE_VERSION) {
            why = "a layer has a wrong header";
            return Read::Damaged;
        }
        out.layers.push_back(layer);
    }
    if (!NavGet(in, count) || count > static_cast<std::uint32_t>(maxTiles)) {
        why = "too many tiles";
        return Read::Damaged;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string_view tile;
        if (!NavGetRecord(in, tile) || !NavTileFits(tile)) {
            why = "a tile does not fit its size";
            return Read::Damaged;
        }
        out.tiles.push_back(tile);
    }
    if (!NavGet(in, count) || count > static_cast<std::uint32_t>(maxLayers) * 4) {
        why = "too many carved tiles";
        return Read::Damaged;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::int32_t cell[3] = {};
        Carved v;
        const bool read = NavGet(in, cell[0]) && NavGet(in, cell[1]) && NavGet(in, cell[2]) &&
                          NavGetRecord(in, v.obstacles) && NavGetRecord(in, v.tile);
        if (!read || v.obstacles.size() % kNavObstacleBytes != 0 || !NavTileFits(v.tile)) {
            why = "a carved tile does not fit its size";
            return Read::Damaged;
        }
        dtMeshHeader header{};
        std::memcpy(&header, v.tile.data(), sizeof header);
        if (header.x != cell[0] || header.y != cell[1] || header.layer != cell[2]) {
            why = "a carved tile is not where it says";
            return Read::Damaged;
        }
        v.tx = cell[0];
        v.ty = cell[1];
        v.layer = cell[2];
        out.carved.push_back(v);
    }
    if (!in.empty()) {
        why = "bytes after the last tile";
        return Read::Damaged;
    }
    return Read::Ok;
}

}  // namespace platform
