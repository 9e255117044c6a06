// The window module: the game's window, OpenGL drawing and sound (SDL and the desktop backend) in a library of
// their own, libnightcap_window.so, that the executable opens only when a window or a picture is wanted. A headless
// run then never maps SDL, OpenGL or the sound libraries, which were most of a short run's time.
//
// The module takes the game's code (shell, platform) from the executable, which exports it; it holds only the
// desktop backend and the window loop.
#pragma once

#include <atomic>
#include <string>

class GameRunner;

struct WindowModule {
    // The game in a window, as DesktopGame's Open then Run: the process exit code.
    int (*playInWindow)(GameRunner& runner, const std::atomic<bool>* interrupt);
    // The last frame drawn offscreen into the --screenshot file: "" or why not.
    std::string (*writeScreenshot)(GameRunner& runner);
};

// The module's one entry point, looked up by this name.
#define NIGHTCAP_WINDOW_MODULE_ENTRY "NightcapWindowModule"
extern "C" const WindowModule* NightcapWindowModule();
