#include "platform/backend/sdl/UiRenderer.h"

namespace platform::sdl {

struct UiRenderer::Impl {};

UiRenderer::UiRenderer() = default;
UiRenderer::~UiRenderer() = default;

std::string UiRenderer::Init() { return {}; }

void UiRenderer::Draw(World&, int, int, RenderStats&) {}

}  // namespace platform::sdl
