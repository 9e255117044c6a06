// nightcap: the game's executable — reads and checks the command line, then runs the game.
#include <csignal>
#include <cstdio>
#include <string>
#include <variant>

#include <atomic>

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
    if (!options.headless && options.screenshotFile.empty()) {
        std::fputs("nightcap: this build has no window yet; running headless\n", stderr);
        options.headless = true;
    }

    // An interrupt ends the run the way a quit does, so the game still saves.
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    GameRunner runner(std::move(options), NIGHTCAP_RES_DIR);
    if (!runner.options().screenshotFile.empty()) runner.SetStopHook(WriteScreenshot);
    return runner.Run(&g_interrupted);
}
