// Writes the bar's navmesh as the game ships it, <res>/Scenes/Bar.navmesh: the tile layers and navmesh tiles built
// from the bar scene, and the tiles the first frame of a fresh game carves, so that a start takes them instead of
// building them. The scene is the game's own start (a fresh data folder, seed 1), read from the resources root given
// second, else $NIGHTCAP_RES_DIR.
//   make_navmesh <output res folder> [<resources root>]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "platform/io/FileSystem.h"
#include "platform/core/Log.h"
#include "platform/navigation/Navigation.h"
#include "shell/GameRunner.h"
#include "shell/LaunchOptions.h"

namespace {

int MakeNavmeshFail(const std::string& message) {
    std::fprintf(stderr, "make_navmesh: %s\n", message.c_str());
    return 1;
}

// The game started as a fresh one would, built from scratch whatever files there are, and its first frame carved.
std::string MakeNavmeshBytes(const std::string& res, const std::string& dataDir, std::string& error) {
    LaunchOptions options;
    options.headless = true;
    options.resDir = res;
    options.dataDir = dataDir;
    options.language = "en";
    options.frames = 1;
    if (error = options.Check(); !error.empty()) return {};
    GameRunner runner(options);
    if (error = runner.Start(); !error.empty()) return {};
    platform::NavigationSystem& navigation = platform::NavigationSystem::Of(runner.game().world());
    navigation.cacheFile.clear();
    navigation.bakedResource.clear();
    navigation.keepCarvedTiles = true;
    if (!navigation.Build()) {
        error = "the navmesh does not build";
        return {};
    }
    runner.StepFrame();
    std::string bytes = navigation.BakedFile();
    if (bytes.empty()) error = "the build kept nothing";
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: make_navmesh <output res folder> [<resources root>]\n");
        return 2;
    }
    const std::string out = argv[1];
    std::string res = argc == 3 ? argv[2] : "";
    if (res.empty()) {
        const char* env = std::getenv("NIGHTCAP_RES_DIR");
        if (env == nullptr || *env == '\0') return MakeNavmeshFail("no resources root: give one or set NIGHTCAP_RES_DIR");
        res = env;
    }
    platform::Log::SetEcho(false);

    std::string scratch = (std::filesystem::temp_directory_path() / "make_navmesh-").string();
    scratch += std::to_string(::getpid());
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    std::string error;
    const std::string bytes = MakeNavmeshBytes(res, scratch + "/data", error);
    std::filesystem::remove_all(scratch, ec);
    if (bytes.empty()) return MakeNavmeshFail(error);

    const std::string folder = out + "/Scenes";
    if (!platform::fs::CreateDirectories(folder, &error)) return MakeNavmeshFail(error);
    if (!platform::fs::AtomicWrite(folder + "/Bar.navmesh", bytes, &error)) return MakeNavmeshFail(error);
    return 0;
}
