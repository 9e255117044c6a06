// The baked navmesh's file: the tile cache's layers, the navmesh tiles built from them and tiles carved before,
// under the key of what they were built from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/navigation/NavCarvedTiles.h"

namespace platform {

// What a file holds, as views into its bytes, which must outlive it.
struct NavCacheFile {
    struct Carved {
        int tx = 0, ty = 0, layer = 0;
        std::string_view obstacles;
        std::string_view tile;
    };
    enum class Read { Ok, Damaged, Stale };

    std::vector<std::string_view> layers;
    std::vector<std::string_view> tiles;
    std::vector<Carved> carved;

    static std::string Write(std::uint64_t key, const std::vector<std::string>& layers,
                             const std::vector<std::string>& tiles, const std::vector<NavCarvedTiles::Entry>& carved);
    // Checks the whole file before anything is used: sizes are never trusted past the bytes that are there. A file
    // of another key, or of another version of the game, is stale; one that does not hold together is damaged, why
    // says how.
    static Read Parse(std::string_view file, std::uint64_t key, int maxLayers, int maxTiles, NavCacheFile& out,
                      std::string& why);
};

}  // namespace platform
