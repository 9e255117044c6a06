// Draws the canvases of a world (images, texts, masks, the guidance veil) over the scene.
#pragma once

#include <memory>
#include <string>

#include "platform/backend/sdl/RenderStats.h"
#include "platform/render/RenderQuality.h"

namespace platform {
class World;
}

namespace platform::sdl {

class UIRenderer {
public:
    UIRenderer();
    ~UIRenderer();
    UIRenderer(const UIRenderer&) = delete;
    UIRenderer& operator=(const UIRenderer&) = delete;

    // With the GL context current: shaders, the atlas and glyph textures. "" on success, else why not.
    [[nodiscard]] std::string Init();
    // The target framebuffer (width x height pixels) is bound, its viewport set, the scene already drawn.
    void Draw(World& world, int width, int height, RenderStats& stats);
    // The same in two steps, for a scene drawn smaller than the frame: Build lays out the frame's interface
    // (width x height pixels) and uploads it; DrawPart draws the world's part (labels and icons, tested against
    // the bound scene's depth) or the overlay, into a target of targetWidth x targetHeight pixels that the frame's
    // pixels are stretched over.
    enum class Part { All, World, Overlay };
    void Build(World& world, int width, int height);
    void DrawPart(Part part, int targetWidth, int targetHeight, RenderStats& stats);
    // The low level reads the atlases from their nearest mipmap; the picture's layout is the same at every level.
    void SetQuality(RenderQuality quality);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::sdl
