// One frame of the game into our own framebuffer: the 3D scene, then the interface over it; then shown in the
// window or read back as a picture. Rendering off the window's buffer keeps pictures identical whatever the
// window system does with its own. A level that draws the scene smaller draws it into a framebuffer of its own
// with the world's labels and icons (tested against its depth), stretches it over the frame, and draws the
// interface's overlay at the frame's full size over that.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend/sdl/RenderStats.h"
#include "platform/backend/sdl/SceneRenderer.h"
#include "platform/backend/sdl/UIRenderer.h"
#include "platform/render/RenderQuality.h"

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
    // The level of the next frames (high until set).
    void SetQuality(RenderQuality quality);
    RenderQuality quality() const { return quality_; }
    // The size the last frame's scene was drawn at.
    int sceneWidth() const { return sceneWidth_; }
    int sceneHeight() const { return sceneHeight_; }

private:
    void Resize(int width, int height);
    void ResizeScene(int width, int height);

    SceneRenderer scene_;
    UIRenderer ui_;
    RenderStats stats_;
    unsigned framebuffer_ = 0;
    unsigned colour_ = 0;
    unsigned depth_ = 0;
    int width_ = 0;
    int height_ = 0;
    RenderQuality quality_ = RenderQuality::High;
    // The scaled scene's own framebuffer, made when a level first asks for it.
    unsigned sceneFramebuffer_ = 0;
    unsigned sceneColour_ = 0;
    unsigned sceneDepth_ = 0;
    int sceneBufferWidth_ = 0;
    int sceneBufferHeight_ = 0;
    int sceneWidth_ = 0;
    int sceneHeight_ = 0;
};

// Writes the picture as a PNG file. "" on success, else why not.
[[nodiscard]] std::string WritePng(const Picture& picture, const std::string& path);

}  // namespace platform::sdl
