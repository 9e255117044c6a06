// nightcap: the game's executable — reads and checks the command line, then runs the game.
#include <csignal>
#include <cstdio>
#include <string>
#include <variant>

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "app/DesktopGame.h"
#include "platform/backend/sdl/FrameRenderer.h"
#include "platform/backend/sdl/GlWindow.h"
#include "shell/GameRunner.h"
#include "shell/LaunchOptions.h"

#ifndef NIGHTCAP_VERSION
#define NIGHTCAP_VERSION "dev"
#endif
#ifndef NIGHTCAP_RES_DIR
#define NIGHTCAP_RES_DIR "res"
#endif

namespace {

std::atomic<bool> g_interrupted{false};

extern "C" void OnInterrupt(int) { g_interrupted.store(true); }

int Fail(const std::string& message) {
    std::fprintf(stderr, "nightcap: %s\n", message.c_str());
    return 2;
}

// The last frame as a picture, drawn into a hidden window's context (offscreen without a display).
std::string WriteScreenshot(GameRunner& runner) {
    const LaunchOptions& options = runner.options();
    std::string error;
    auto window = platform::sdl::GlWindow::Create(
        {.width = options.width, .height = options.height, .shown = false, .resizable = false, .vsync = false}, &error);
    if (!window) return "cannot draw the picture: " + error;
    platform::sdl::FrameRenderer renderer;
    if (error = renderer.Init(); !error.empty()) return "cannot draw the picture: " + error;
    renderer.Render(runner.game().world(), options.width, options.height);
    return platform::sdl::WritePng(renderer.ReadPicture(), options.screenshotFile);
}

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

// An installed game's resources lie beside it (<prefix>/bin/nightcap, <prefix>/share/nightcap/res) and win over
// the ones of the tree it was built from; a game run from its build folder has none there.
std::string BuiltInResources() {
    namespace stdfs = std::filesystem;
    std::error_code ec;
    const stdfs::path exe = stdfs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const stdfs::path installed = exe.parent_path().parent_path() / "share" / "nightcap" / "res";
        if (stdfs::is_directory(installed, ec)) return installed.string();
    }
    return NIGHTCAP_RES_DIR;
}

}  // namespace

int main(int argc, char** argv) {
    auto parsed = LaunchOptions::Parse(argc, argv);
    if (auto* error = std::get_if<std::string>(&parsed)) return Fail(*error);
    LaunchOptions options = std::move(std::get<LaunchOptions>(parsed));
    if (options.help) {
        std::fputs(LaunchUsage(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("nightcap %s\n", NIGHTCAP_VERSION);
        return 0;
    }
    if (std::string error = options.Check(); !error.empty()) return Fail(error);
    // No display (and no video driver named): the game plays on headless; a picture is still drawn offscreen.
    const bool window = !options.headless && HasDisplay();
    if (!options.headless && !window) {
        std::fputs(options.screenshotFile.empty() ? "nightcap: no display: running headless\n"
                                                  : "nightcap: no display: running headless, the picture drawn offscreen\n",
                   stderr);
        if (!options.recordFile.empty()) std::fputs("nightcap: no display: nothing to record\n", stderr);
        options.recordFile.clear();
    }

    // An interrupt ends the run the way a quit does, so the game still saves.
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    GameRunner runner(std::move(options), BuiltInResources());
    if (window) {
        DesktopGame desktop(runner);
        if (const int status = desktop.Open(); status != 0) return status;
        return desktop.Run(&g_interrupted);
    }
    if (!runner.options().screenshotFile.empty()) runner.SetStopHook(WriteScreenshot);
    return runner.Run(&g_interrupted);
}
