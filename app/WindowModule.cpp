// The window module's entry: the window loop and the offscreen picture, over the desktop backend.
#include "app/WindowModule.h"

#include "WindowModuleBuild.h"

#include "app/DesktopGame.h"
#include "data/GameSettings.h"
#include "platform/core/Log.h"
#include "platform/render/RenderQuality.h"
#include "platform/backend/sdl/FrameRenderer.h"
#include "platform/backend/sdl/GlWindow.h"
#include "shell/GameRunner.h"

namespace {

int PlayInWindow(GameRunner& runner, const std::atomic<bool>* interrupt) {
    DesktopGame desktop(runner);
    if (const int status = desktop.Open(); status != 0) return status;
    return desktop.Run(interrupt);
}

// The last frame as a picture, drawn into a hidden window's context (offscreen without a display).
std::string WriteOffscreenPicture(GameRunner& runner) {
    const LaunchOptions& options = runner.options();
    std::string error;
    auto window = platform::sdl::GlWindow::Create(
        {.width = options.width, .height = options.height, .shown = false, .resizable = false, .vsync = false}, &error);
    if (!window) return "cannot draw the picture: " + error;
    platform::sdl::FrameRenderer renderer;
    if (error = renderer.Init(); !error.empty()) return "cannot draw the picture: " + error;
    // Drawn at the level the window would draw at, with the same line in the log.
    const GameSettings& settings = GameSettings::instance();
    const platform::QualityDecision quality =
        platform::DecideQuality(settings.runQuality(), settings.storedQuality(), window->glRenderer());
    platform::Log::Info(platform::QualityLogLine(quality));
    renderer.SetQuality(quality.quality);
    renderer.Render(runner.game().world(), options.width, options.height);
    return platform::sdl::WritePng(renderer.ReadPicture(), options.screenshotFile);
}

constexpr WindowModuleHandshake kHandshake{kWindowModuleInterface, NIGHTCAP_WINDOW_BUILD};
constexpr WindowModule kWindowModule{&PlayInWindow, &WriteOffscreenPicture};

}  // namespace

extern "C" __attribute__((visibility("default"))) const WindowModuleHandshake* NightcapWindowHandshake() {
    return &kHandshake;
}
extern "C" __attribute__((visibility("default"))) const WindowModule* NightcapWindowModule() { return &kWindowModule; }
