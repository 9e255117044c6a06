#include "platform/backend/sdl/SceneRenderer.h"

namespace platform::sdl {

struct SceneRenderer::Impl {};

SceneRenderer::SceneRenderer() = default;
SceneRenderer::~SceneRenderer() = default;

std::string SceneRenderer::Init() { return {}; }

void SceneRenderer::Draw(World&, int, int, RenderStats&) {}

}  // namespace platform::sdl
