// A navmesh tile as bytes: copied out of Detour as it makes the tile, and put back in from such a copy.
#pragma once

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>

#include <string>
#include <string_view>

namespace platform {

// A navmesh tile as Detour makes it, copied; empty when it cannot be made.
std::string NavTileCopy(const dtNavMeshCreateParams& params);

// Puts a copy of a navmesh tile in place of what stands at its grid cell, as the tile cache does after a build.
bool NavPlaceTile(dtNavMesh& mesh, std::string_view tile);

}  // namespace platform
