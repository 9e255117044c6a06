// Navmesh tiles copied out of Detour and put back in, for the carved tiles and the navmesh files.
#include "platform/navigation/NavTileBytes.h"

#include <DetourAlloc.h>

#include <cstddef>
#include <cstring>

namespace platform {

std::string NavTileCopy(const dtNavMeshCreateParams& params) {
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(const_cast<dtNavMeshCreateParams*>(&params), &data, &size) || data == nullptr)
        return {};
    std::string copy(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
    dtFree(data);
    return copy;
}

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

}  // namespace platform
