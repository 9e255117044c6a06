// The window module: the game's window, OpenGL drawing and sound (SDL and the desktop backend) in a library of
// their own, libnightcap_window.so, that the executable opens only when a window or a picture is wanted. A headless
// run then never maps SDL, OpenGL or the sound libraries, which were most of a short run's time.
//
// The module takes the game's code (shell, platform) from the executable, which exports it; it holds only the
// desktop backend and the window loop. So a module only works with the very build of the executable it was linked
// beside: before using one the executable reads its handshake and turns away any other.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

class GameRunner;

// What a module says about itself before anything else of it is used. Read from modules of any age, so this
// shape never changes: a change of the interface below bumps kWindowModuleInterface instead.
struct WindowModuleHandshake {
    std::uint32_t interface;
    // The build the module came from (NIGHTCAP_WINDOW_BUILD, generated into WindowModuleBuild.h): a new one
    // whenever the game's code is rebuilt, so no two builds share one.
    const char* build;
};

// Bumped whenever WindowModule (or what it passes) changes shape.
inline constexpr std::uint32_t kWindowModuleInterface = 1;

struct WindowModule {
    // The game in a window, as DesktopGame's Open then Run: the process exit code.
    int (*playInWindow)(GameRunner& runner, const std::atomic<bool>* interrupt);
    // The last frame drawn offscreen into the --screenshot file: "" or why not.
    std::string (*writeScreenshot)(GameRunner& runner);
};

// The module's handshake and its entry point, looked up by these names.
#define NIGHTCAP_WINDOW_MODULE_HANDSHAKE "NightcapWindowHandshake"
#define NIGHTCAP_WINDOW_MODULE_ENTRY "NightcapWindowModule"
extern "C" const WindowModuleHandshake* NightcapWindowHandshake();
extern "C" const WindowModule* NightcapWindowModule();
