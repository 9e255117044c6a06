// Building the navmesh from scratch: Recast's settings and tile grid, each tile rasterized into the tile cache's
// layers and built into navmesh tiles from them, and what a build drops before it starts or when it fails.
#include "platform/navigation/NavigationSystemImpl.h"

#include <DetourCommon.h>
#include <DetourTileCacheBuilder.h>

#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/navigation/NavGeometry.h"
#include "platform/navigation/NavMeshObstacle.h"

namespace platform {

void NavigationSystem::Impl::Release() {
    for (NavMeshAgent* agent : agents) {
        agent->crowdIndex_ = -1;
        agent->walking_ = false;
        NavWalker& w = WalkerOf(*agent);
        w.velocity = {};
        w.currentSpeed = 0;
        if (agent->hasDestination_ && !agent->arrived_) agent->needsPath_ = true;
    }
    for (NavMeshObstacle* obstacle : obstacles) {
        obstacle->carved_ = false;
        obstacle->ref_ = 0;
    }
    ForgetPlans();
    crowd.reset();
    query.reset();
    navMesh.reset();
    tileCache.reset();
    byCrowdIndex.clear();
    walking = 0;
}

rcConfig NavigationSystem::Impl::RecastConfig(const NavMeshBuildSettings& s) {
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
    return cfg;
}

NavigationSystem::Impl::Layout NavigationSystem::Impl::LayoutFor(const NavGeometry& geometry,
                                                                 const NavMeshBuildSettings& s, const rcConfig& cfg) {
    Layout layout;
    int gridW = 0, gridH = 0;
    rcCalcGridSize(geometry.bmin, geometry.bmax, cfg.cs, &gridW, &gridH);
    layout.tilesX = (gridW + cfg.tileSize - 1) / cfg.tileSize;
    layout.tilesZ = (gridH + cfg.tileSize - 1) / cfg.tileSize;
    layout.tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;

    dtTileCacheParams& tcp = layout.tileCache;
    dtVcopy(tcp.orig, geometry.bmin);
    tcp.cs = cfg.cs;
    tcp.ch = cfg.ch;
    tcp.width = cfg.tileSize;
    tcp.height = cfg.tileSize;
    tcp.walkableHeight = s.agentHeight;
    tcp.walkableRadius = s.agentRadius;
    tcp.walkableClimb = s.agentClimb;
    tcp.maxSimplificationError = cfg.maxSimplificationError;
    tcp.maxTiles = layout.tilesX * layout.tilesZ * kMaxLayersPerTile;
    tcp.maxObstacles = s.maxObstacles;

    int tileBits = 1;
    while ((1 << tileBits) < tcp.maxTiles) ++tileBits;
    tileBits = std::min(tileBits, 14);
    dtNavMeshParams& nmp = layout.navMesh;
    dtVcopy(nmp.orig, geometry.bmin);
    nmp.tileWidth = layout.tileWorld;
    nmp.tileHeight = layout.tileWorld;
    nmp.maxTiles = 1 << tileBits;
    nmp.maxPolys = 1 << (22 - tileBits);
    return layout;
}

bool NavigationSystem::Impl::BuildTiles(const NavGeometry& geometry, const rcConfig& cfg, const Layout& layout,
                                        bool keepCarvedTiles, Made& made) {
    rcContext ctx(false);
    bool ok = true;
    for (int tz = 0; tz < layout.tilesZ && ok && source == Source::Built; ++tz) {
        for (int tx = 0; tx < layout.tilesX && ok; ++tx) ok = BuildTileLayers(ctx, geometry, cfg, layout, tx, tz, made);
    }
    meshProcess.captureFailed = false;
    meshProcess.builtTiles = made.keep ? &made.tiles : nullptr;
    for (int tz = 0; tz < layout.tilesZ && ok && source == Source::Built; ++tz) {
        for (int tx = 0; tx < layout.tilesX && ok; ++tx) {
            ok = dtStatusSucceed(tileCache->buildNavMeshTilesAt(tx, tz, navMesh.get()));
        }
    }
    meshProcess.builtTiles = nullptr;
    meshProcess.carved = keepCarvedTiles ? &carved : nullptr;
    return ok;
}

bool NavigationSystem::Impl::BuildTileLayers(rcContext& ctx, const NavGeometry& geometry, const rcConfig& cfg,
                                             const Layout& layout, int tx, int tz, Made& made) {
    const float* bmin = geometry.bmin;
    const float* bmax = geometry.bmax;
    const float tileWorld = layout.tileWorld;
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

    const NavGeometry::TriangleSoup& soup = geometry.soup;
    Owned<rcHeightfield> solid(rcAllocHeightfield());
    Owned<rcCompactHeightfield> compact(rcAllocCompactHeightfield());
    Owned<rcHeightfieldLayerSet> layers(rcAllocHeightfieldLayerSet());
    bool ok = solid && compact && layers &&
              rcCreateHeightfield(&ctx, *solid, tcfg.width, tcfg.height, tcfg.bmin, tcfg.bmax, tcfg.cs, tcfg.ch) &&
              rcRasterizeTriangles(&ctx, soup.vertices.data(), soup.areas.data(), soup.count(), *solid,
                                   tcfg.walkableClimb);
    if (!ok) return false;
    rcFilterLowHangingWalkableObstacles(&ctx, tcfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, tcfg.walkableHeight, tcfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, tcfg.walkableHeight, *solid);
    ok = rcBuildCompactHeightfield(&ctx, tcfg.walkableHeight, tcfg.walkableClimb, *solid, *compact);
    if (!ok) return false;
    for (const NavGeometry::Footprint& f : geometry.footprints) {
        rcMarkConvexPolyArea(&ctx, f.verts, 4, f.hmin, f.hmax, RC_NULL_AREA, *compact);
    }
    ok = rcErodeWalkableArea(&ctx, tcfg.walkableRadius, *compact) &&
         rcBuildHeightfieldLayers(&ctx, *compact, tcfg.borderSize, tcfg.walkableHeight, *layers);
    if (!ok) return false;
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
        ok = dtStatusSucceed(dtBuildTileCacheLayer(&compressor, &header, layer.heights, layer.areas, layer.cons, &data,
                                                   &dataSize));
        if (ok && made.keep)
            made.layers.emplace_back(reinterpret_cast<const char*>(data), static_cast<std::size_t>(dataSize));
        dtCompressedTileRef ref = 0;
        ok = ok && dtStatusSucceed(tileCache->addTile(data, dataSize, DT_COMPRESSEDTILE_FREE_DATA, &ref));
        if (!ok && data != nullptr) dtFree(data);
        if (ok) carved.AddLayer(data, dataSize, ref);
    }
    return ok;
}

bool NavigationSystem::Impl::BuildFailed() {
    Log::Error("Navigation: building the navmesh failed");
    ForgetPlans();
    crowd.reset();
    query.reset();
    navMesh.reset();
    tileCache.reset();
    return false;
}

}  // namespace platform
