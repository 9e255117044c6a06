// An SDL window with an OpenGL 3.3 core context. Hidden windows serve pictures without a display: with SDL's
// offscreen video driver (EGL) there is no X server at all.
#pragma once

#include <memory>
#include <string>

struct SDL_Window;

namespace platform::sdl {

struct GlWindowOptions {
    std::string title = "Nightcap";
    int width = 540;
    int height = 960;
    bool shown = true;
    bool resizable = true;
    bool vsync = true;
    bool fullscreen = false;  // desktop-sized, borderless
    // SDL turns SIGINT and SIGTERM into its quit event unless the program keeps its own handlers.
    bool keepSignalHandlers = true;
};

class GlWindow {
public:
    // Initialises SDL's video (choosing the offscreen driver when no display exists and none was named), opens the
    // window and its context, loads GL. nullptr and `error` when any step fails.
    static std::unique_ptr<GlWindow> Create(const GlWindowOptions& options, std::string* error);
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    void MakeCurrent();
    void Swap();
    // The drawable in pixels (larger than the window's size on high-DPI screens).
    int drawableWidth() const;
    int drawableHeight() const;
    // The window in points (SDL's mouse coordinates).
    int width() const;
    int height() const;
    bool fullscreen() const;
    void SetFullscreen(bool on);
    bool minimised() const;
    // RGBA rows top first.
    void SetIcon(int size, const unsigned char* rgba);
    // "x11", "wayland", "offscreen"...
    std::string videoDriver() const;
    // "4.5 (Core Profile) Mesa 22.3.6" and the like.
    std::string glVersion() const;
    // GL_RENDERER: "llvmpipe (LLVM 15.0.6, 256 bits)", a GPU's name...
    std::string glRenderer() const;

    struct Token {};
    explicit GlWindow(Token) {}

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool ownsVideo_ = false;
};

}  // namespace platform::sdl
