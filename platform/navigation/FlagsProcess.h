// The tile cache's mesh process: flags the walkable polys and, while asked to, copies the tiles it sees made.
#pragma once

#include <DetourNavMeshBuilder.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/navigation/NavCarvedTiles.h"
#include "platform/navigation/NavTileBytes.h"

namespace platform {

constexpr unsigned short kWalkFlag = 1;  // Detour's default filter rejects polys without flags

// Every walkable poly gets the walk flag; carved cells are null area and make no polys. While asked to, it keeps a
// copy of each navmesh tile made, built by the very call the tile cache makes next, so the copy is that tile.
struct FlagsProcess final : dtTileCacheMeshProcess {
    std::vector<std::string>* builtTiles = nullptr;  // the tiles of a build from scratch, in the order made
    NavCarvedTiles* carved = nullptr;                // carving's tiles, kept while it records
    bool captureFailed = false;

    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override {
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
};

}  // namespace platform
