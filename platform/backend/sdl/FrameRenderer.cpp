#include "platform/backend/sdl/FrameRenderer.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::sdl {

FrameRenderer::FrameRenderer() = default;

FrameRenderer::~FrameRenderer() {
    if (framebuffer_ != 0) glDeleteFramebuffers(1, &framebuffer_);
    if (colour_ != 0) glDeleteRenderbuffers(1, &colour_);
    if (depth_ != 0) glDeleteRenderbuffers(1, &depth_);
    if (sceneFramebuffer_ != 0) glDeleteFramebuffers(1, &sceneFramebuffer_);
    if (sceneColour_ != 0) glDeleteRenderbuffers(1, &sceneColour_);
    if (sceneDepth_ != 0) glDeleteRenderbuffers(1, &sceneDepth_);
}

void FrameRenderer::SetQuality(RenderQuality quality) {
    quality_ = quality;
    scene_.SetQuality(quality);
    ui_.SetQuality(quality);
}

namespace {

// A framebuffer of colour and depth-with-stencil at the size, made on first use and resized after; left bound.
void AllocateTarget(unsigned& framebuffer, unsigned& colour, unsigned& depth, int width, int height) {
    if (framebuffer == 0) {
        glGenFramebuffers(1, &framebuffer);
        glGenRenderbuffers(1, &colour);
        glGenRenderbuffers(1, &depth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
}

// Binds the target over its whole size and clears its colour (to black), depth and stencil.
void ClearTarget(unsigned framebuffer, int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

}  // namespace

void FrameRenderer::ResizeScene(int width, int height) {
    if (width == sceneBufferWidth_ && height == sceneBufferHeight_ && sceneFramebuffer_ != 0) return;
    sceneBufferWidth_ = width;
    sceneBufferHeight_ = height;
    AllocateTarget(sceneFramebuffer_, sceneColour_, sceneDepth_, width, height);
}

std::string FrameRenderer::Init() {
    if (std::string error = scene_.Init(); !error.empty()) return error;
    return ui_.Init();
}

void FrameRenderer::Resize(int width, int height) {
    if (width == width_ && height == height_ && framebuffer_ != 0) return;
    width_ = width;
    height_ = height;
    AllocateTarget(framebuffer_, colour_, depth_, width, height);
}

void FrameRenderer::Render(World& world, int width, int height) {
    stats_.Clear();
    Resize(width < 1 ? 1 : width, height < 1 ? 1 : height);
    const float scale = SceneScaleFor(ProfileOf(quality_), width_, height_);
    sceneWidth_ = width_;
    sceneHeight_ = height_;
    if (scale < 1) {
        sceneWidth_ = std::max(1, static_cast<int>(std::lround(static_cast<float>(width_) * scale)));
        sceneHeight_ = std::max(1, static_cast<int>(std::lround(static_cast<float>(height_) * scale)));
    }
    const bool scaled = sceneWidth_ != width_ || sceneHeight_ != height_;
    if (!scaled) {
        ClearTarget(framebuffer_, width_, height_);
        scene_.Draw(world, width_, height_, stats_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glViewport(0, 0, width_, height_);
        ui_.Draw(world, width_, height_, stats_);
        return;
    }
    // The world's labels and icons go with the scene, against its depth, before it is stretched: stretching the
    // depth too would cost more than the smaller scene saves.
    ResizeScene(sceneWidth_, sceneHeight_);
    ui_.Build(world, width_, height_);
    ClearTarget(sceneFramebuffer_, sceneWidth_, sceneHeight_);
    scene_.Draw(world, sceneWidth_, sceneHeight_, stats_);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer_);
    glViewport(0, 0, sceneWidth_, sceneHeight_);
    ui_.DrawPart(UIRenderer::Part::World, sceneWidth_, sceneHeight_, stats_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFramebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    glBlitFramebuffer(0, 0, sceneWidth_, sceneHeight_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width_, height_);
    ui_.DrawPart(UIRenderer::Part::Overlay, width_, height_, stats_);
}

void FrameRenderer::Present(int drawableWidth, int drawableHeight) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, drawableWidth, drawableHeight);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, drawableWidth, drawableHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

Picture FrameRenderer::ReadPicture() const {
    Picture picture;
    picture.width = width_;
    picture.height = height_;
    const std::size_t row = static_cast<std::size_t>(width_) * 4;
    std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(height_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    picture.rgba.resize(bottomUp.size());
    for (int y = 0; y < height_; ++y) {
        std::memcpy(picture.rgba.data() + static_cast<std::size_t>(y) * row,
                    bottomUp.data() + static_cast<std::size_t>(height_ - 1 - y) * row, row);
    }
    return picture;
}

std::string WritePng(const Picture& picture, const std::string& path) {
    if (picture.width <= 0 || picture.height <= 0) return "there is no picture to write";
    if (stbi_write_png(path.c_str(), picture.width, picture.height, 4, picture.rgba.data(), picture.width * 4) == 0) {
        return "cannot write the picture to '" + path + "'";
    }
    return {};
}

}  // namespace platform::sdl
