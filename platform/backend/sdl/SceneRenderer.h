// Draws the 3D scene of a world (its mesh renderers, lit, shadowed) through the world's camera, at a quality level.
#pragma once

#include <memory>
#include <string>

#include "platform/backend/sdl/RenderStats.h"
#include "platform/render/RenderQuality.h"

namespace platform {
class World;
}

namespace platform::sdl {

class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // With the GL context current: shaders, meshes, the shadow map. "" on success, else why not.
    [[nodiscard]] std::string Init();
    // The target framebuffer (width x height pixels) is bound, its viewport set, colour and depth cleared.
    void Draw(World& world, int width, int height, RenderStats& stats);
    // The level the next frames are drawn at (high until set).
    void SetQuality(RenderQuality quality);
    RenderQuality quality() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::sdl
