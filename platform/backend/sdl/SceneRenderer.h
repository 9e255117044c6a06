// Draws the 3D scene of a world (its mesh renderers, lit, shadowed) through the world's camera.
#pragma once

#include <memory>
#include <string>

#include "platform/backend/sdl/RenderStats.h"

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

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::sdl
