// The navmesh's files: the key a build is stored under, taking the layers and tiles from the data folder's cache or
// the shipped navmesh, and writing a build from scratch's back.
#include "platform/navigation/NavigationSystemImpl.h"

#include <DetourTileCacheBuilder.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/core/Log.h"
#include "platform/io/FileSystem.h"
#include "platform/io/InputFile.h"
#include "platform/navigation/NavCacheFile.h"
#include "platform/navigation/NavGeometry.h"
#include "platform/navigation/NavHash.h"
#include "platform/scene/Resources.h"

namespace platform {

namespace {

// The data folder's cache: far above the bar's (under a megabyte), as much as prefs.db may be. The shipped file is a
// resource and read as one, to the resources' limit.
constexpr std::size_t kNavCacheLimit = 32u * 1024u * 1024u;

void NavWarnDamaged(const std::string& what, const std::string& why) {
    std::string message = "Navigation: ";
    message += what;
    message += " is damaged (";
    message += why;
    message += "); building anew";
    Log::Warning(message);
}

}  // namespace

bool NavigationSystem::builtFromCache() const { return impl_->source == Source::Cache; }

NavigationSystem::Source NavigationSystem::builtFrom() const { return impl_->source; }

int NavigationSystem::carvedTilesTaken() const { return impl_->carved.taken; }

std::string NavigationSystem::BakedFile() const {
    const Impl& d = *impl_;
    if (d.keptLayers.empty()) return {};
    return NavCacheFile::Write(d.key, d.keptLayers, d.keptTiles, d.carved.entries);
}

bool NavigationSystem::KeepPendingCache() { return impl_->WritePendingCache(cacheFile); }

bool NavigationSystem::Impl::WritePendingCache(const std::string& cacheFile) {
    if (pendingCache.empty() || cacheFile.empty()) return false;
    std::string error;
    const bool written = fs::AtomicWrite(cacheFile, pendingCache, &error);
    if (!written) {
        std::string message = "Navigation: cannot keep the navmesh cache: ";
        message += error;
        Log::Warning(message);
    }
    pendingCache.clear();
    return written;
}

std::uint64_t NavigationSystem::Impl::BuildKey(const NavGeometry& geometry, const NavMeshBuildSettings& s,
                                               const rcConfig& cfg) {
    // What the layers are made of: the cache holds for the same floors, statics and settings only.
    NavHash key;
    key.Value(std::uint32_t{2});  // layout of what follows
    key.Bytes(geometry.soup.vertices.data(), geometry.soup.vertices.size() * sizeof(float));
    key.Bytes(geometry.soup.areas.data(), geometry.soup.areas.size());
    for (const NavGeometry::Footprint& f : geometry.footprints) {
        key.Bytes(f.verts, sizeof f.verts);
        key.Value(f.hmin);
        key.Value(f.hmax);
    }
    for (float v : {s.agentRadius, s.agentHeight, s.agentClimb, s.maxSlopeDegrees, s.cellSize, s.cellHeight})
        key.Value(v);
    key.Value(s.tileCells);
    key.Value(DT_TILECACHE_VERSION);
    key.Value(DT_NAVMESH_VERSION);
    // And how they are made: a change of the build's own constants makes the cache stale too.
    for (int v : {cfg.walkableHeight, cfg.walkableClimb, cfg.walkableRadius, cfg.maxEdgeLen, cfg.minRegionArea,
                  cfg.mergeRegionArea, cfg.maxVertsPerPoly, cfg.borderSize, kMaxLayersPerTile})
        key.Value(v);
    for (float v : {cfg.maxSimplificationError, cfg.detailSampleDist, cfg.detailSampleMaxError}) key.Value(v);
    return key.value;
}

bool NavigationSystem::Impl::TakeStored(std::uint64_t buildKey, const std::string& cacheFile,
                                        const std::string& bakedResource, const Layout& layout) {
    key = buildKey;
    source = Source::Built;
    sourceBytes.clear();
    keptLayers.clear();
    keptTiles.clear();
    carved.Reset(tileCache.get());
    compressor.carved = &carved;
    meshProcess.carved = nullptr;
    meshProcess.builtTiles = nullptr;

    bool ok = true;
    if (!cacheFile.empty()) {
        std::string what = "the navmesh cache '";
        what += cacheFile;
        what += "'";
        fs::StoredFileRead file = fs::ReadStoredFile(cacheFile, kNavCacheLimit);
        if (file.bytes) {
            if (TakeFile(std::move(*file.bytes), what, layout)) {
                source = Source::Cache;
            } else {
                ok = FreshTileCache(layout);
            }
        } else if (file.problem != fs::ReadProblem::Missing) {
            NavWarnDamaged(what, file.error);
        }
    }
    if (ok && source == Source::Built && !bakedResource.empty()) {
        const std::filesystem::path path = Resources::ResolveFile(bakedResource);
        if (!path.empty()) {
            std::string what = "the shipped navmesh '";
            what += path.generic_string();
            what += "'";
            std::string error;
            std::optional<std::string> file = input_file::Read(path.string(), &error);
            if (!file) {
                NavWarnDamaged(what, error);
            } else if (TakeFile(std::move(*file), what, layout)) {
                source = Source::Baked;
            } else {
                ok = FreshTileCache(layout);
            }
        }
    }
    if (!ok) {
        Log::Error("Navigation: tile cache set-up failed");
        navMesh.reset();
        tileCache.reset();
        return false;
    }
    return true;
}

// A file whose layers or tiles do not fit leaves what it put in behind, with a fresh tile cache and navmesh.
bool NavigationSystem::Impl::FreshTileCache(const Layout& layout) {
    carved.Reset(nullptr);
    tileCache.reset(dtAllocTileCache());
    navMesh.reset(dtAllocNavMesh());
    sourceBytes.clear();
    const bool made = tileCache && navMesh &&
                      dtStatusSucceed(tileCache->init(&layout.tileCache, &allocator, &compressor, &meshProcess)) &&
                      dtStatusSucceed(navMesh->init(&layout.navMesh));
    carved.Reset(tileCache.get());
    return made;
}

bool NavigationSystem::Impl::PlaceStored(const NavCacheFile& contents) {
    for (std::string_view layer : contents.layers) {
        auto* data = reinterpret_cast<unsigned char*>(const_cast<char*>(layer.data()));
        if (reinterpret_cast<std::uintptr_t>(data) % alignof(dtTileCacheLayerHeader) != 0) return false;
        dtCompressedTileRef ref = 0;
        // Not the tile cache's to free: the bytes stay in sourceBytes.
        if (dtStatusFailed(tileCache->addTile(data, static_cast<int>(layer.size()), 0, &ref))) return false;
        carved.AddLayer(data, static_cast<int>(layer.size()), ref);
    }
    // In the order the build made them, so the navmesh's tiles, links and references come out the same.
    for (std::string_view tile : contents.tiles) {
        if (!NavPlaceTile(*navMesh, tile)) return false;
    }
    for (const NavCacheFile::Carved& v : contents.carved) {
        NavCarvedTiles::Entry e;
        e.tx = v.tx;
        e.ty = v.ty;
        e.layer = v.layer;
        e.obstacles.assign(v.obstacles);
        e.kept = v.tile;
        carved.entries.push_back(std::move(e));
    }
    return true;
}

// Whether the navmesh was taken from `bytes`; a damaged file (not a stale one) is a warning naming it.
bool NavigationSystem::Impl::TakeFile(std::string bytes, const std::string& what, const Layout& layout) {
    sourceBytes = std::move(bytes);
    NavCacheFile contents;
    std::string why;
    const NavCacheFile::Read read = NavCacheFile::Parse(sourceBytes, key, layout.tileCache.maxTiles,
                                                        layout.navMesh.maxTiles, contents, why);
    if (read == NavCacheFile::Read::Ok) {
        if (PlaceStored(contents)) return true;
        why = "its tiles do not fit";
    }
    if (read != NavCacheFile::Read::Stale) NavWarnDamaged(what, why);
    return false;
}

void NavigationSystem::Impl::KeepMade(Made& made, const std::string& cacheFile, bool writeCache,
                                      bool keepCarvedTiles) {
    if (source != Source::Built || !made.keep || meshProcess.captureFailed) return;
    if (!cacheFile.empty()) {
        pendingCache = NavCacheFile::Write(key, made.layers, made.tiles, {});
        if (writeCache) WritePendingCache(cacheFile);
    }
    if (keepCarvedTiles) {
        keptLayers = std::move(made.layers);
        keptTiles = std::move(made.tiles);
    }
}

}  // namespace platform
