// Navmesh tiles carved before, kept by their layer and the obstacles marked into them, so that carving the same
// tile with the same obstacles again takes the tile built then.
#pragma once

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/navigation/NavTileBytes.h"

namespace platform {

// One obstacle as the tile cache marks it into a tile: its kind and its shape's floats, the unused ones zero.
constexpr std::size_t kNavObstacleBytes = 4 + sizeof(dtObstacleOrientedBox);
using NavObstacleKey = std::array<unsigned char, kNavObstacleBytes>;

inline NavObstacleKey NavObstacleBytes(const dtTileCacheObstacle& ob) {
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

// Carving a tile is a function of its layer, the obstacles marked into it (in any order: each marks its cells
// unwalkable) and the cache's settings alone, so a tile about to be carved with the same obstacles again takes the
// tile built then, and the navmesh goes through the very same removals and additions as when it is built.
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

}  // namespace platform
