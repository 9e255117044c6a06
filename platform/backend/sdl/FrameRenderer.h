// One frame of the game into our own framebuffer: the 3D scene, then the interface over it; then shown in the
// window or read back as a picture. Rendering off the window's buffer keeps pictures identical whatever the
// window system does with its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend/sdl/RenderStats.h"
#include "platform/backend/sdl/SceneRenderer.h"
#include "platform/backend/sdl/UIRenderer.h"

namespace platform {
class World;
}

namespace platform::sdl {

// Rows top first, 4 bytes (RGBA) per pixel.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

class FrameRenderer {
public:
    FrameRenderer();
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // With the GL context current. "" on success, else why not.
    [[nodiscard]] std::string Init();
    // Draws the world into the framebuffer, (re)sized to width x height pixels.
    void Render(World& world, int width, int height);
    // Copies the framebuffer onto the window's (bound as 0), scaled to its drawable size.
    void Present(int drawableWidth, int drawableHeight);
    // The last rendered frame.
    Picture ReadPicture() const;
    const RenderStats& stats() const { return stats_; }

private:
    void Resize(int width, int height);

    SceneRenderer scene_;
    UIRenderer ui_;
    RenderStats stats_;
    unsigned framebuffer_ = 0;
    unsigned colour_ = 0;
    unsigned depth_ = 0;
    int width_ = 0;
    int height_ = 0;
};

// Writes the picture as a PNG file. "" on success, else why not.
[[nodiscard]] std::string WritePng(const Picture& picture, const std::string& path);

}  // namespace platform::sdl
