// The interface over the scene: a shader for each kind of quad (image, glyph coverage, or plain colour and the veil
// with its hole), one dynamic vertex buffer, premultiplied alpha, a scissor per clipped batch. The world's
// quads (icons, labels) are tested against the scene's depth buffer, left in place by the scene's pass, without
// writing it: what stands in front of them hides them.
#include "platform/backend/sdl/UIRenderer.h"

#include <epoxy/gl.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/sdl/GlProgram.h"
#include "platform/core/Log.h"
#include "platform/io/InputFile.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/UIDrawList.h"
#include "platform/scene/World.h"

namespace platform::sdl {
namespace {

constexpr const char* kUiVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aHole;
layout(location = 4) in uint aMode;
layout(location = 5) in float aDepth;
uniform vec2 uSize;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vHole;
flat out uint vMode;
void main() {
    vUv = aUv;
    vColor = aColor;
    vHole = aHole;
    vMode = aMode;
    gl_Position = vec4(aPos / uSize * 2.0 - 1.0, aDepth * 2.0 - 1.0, 1.0);
}
)";

// One program per kind of quad, so a pixel fetches only what its quad shows: a software rasteriser runs both sides
// of a branch, and the panels' flat fills and full-screen veils are most of the interface's pixels.
constexpr const char* kUiFlatFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
flat in vec4 vHole;
flat in uint vMode;
out vec4 oColor;
void main() {
    float a = vColor.a;
    if (vMode == 3u) {
        vec2 r = max(vHole.zw, vec2(0.0001));
        float edge = (length((gl_FragCoord.xy - vHole.xy) / r) - 1.0) * min(r.x, r.y);
        a *= smoothstep(-1.0, 1.0, edge);
    } else if (vMode == 4u) {
        vec2 d = abs(gl_FragCoord.xy - vHole.xy) - vHole.zw;
        a *= smoothstep(-1.0, 1.0, max(d.x, d.y));
    }
    oColor = vec4(vColor.rgb * a, a);
}
)";

constexpr const char* kUiImageFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uImage;
out vec4 oColor;
void main() {
    oColor = texture(uImage, vUv) * vec4(vColor.rgb * vColor.a, vColor.a);
}
)";

constexpr const char* kUiTextFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uGlyphs;
out vec4 oColor;
void main() {
    float a = vColor.a * texture(uGlyphs, vUv).r;
    oColor = vec4(vColor.rgb * a, a);
}
)";

// What a quad's mode needs of a program.
enum class UIQuadKind : std::uint8_t { Flat, Image, Text };

UIQuadKind KindOf(UIDrawMode mode) {
    if (mode == UIDrawMode::Image) return UIQuadKind::Image;
    if (mode == UIDrawMode::Text) return UIQuadKind::Text;
    return UIQuadKind::Flat;
}

GLuint UITexture(int width, int height, GLenum format, const void* pixels, bool mipmaps) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, format == GL_RED ? GL_R8 : GL_RGBA8, width, height, 0, format, GL_UNSIGNED_BYTE,
                 pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    return texture;
}

}  // namespace

struct UIRenderer::Impl {
    UIDrawList list;
    GLuint programs[3] = {0, 0, 0};  // by UIQuadKind
    GLint sizeUniforms[3] = {-1, -1, -1};
    // At the low level the atlases are read from their nearest mipmap only: bilinear, not trilinear.
    GLuint nearestMipSampler = 0;
    RenderQuality quality = RenderQuality::High;
    int width = 0, height = 0;  // of the frame last built
    GLuint vao = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    std::size_t vertexCapacity = 0;  // vertices the buffer holds
    int indexQuads = 0;              // quads the index buffer covers
    GLuint blank = 0;                // bound where a batch samples nothing
    std::vector<GLuint> atlases;     // by the list's atlas index; 0 for one that could not be read
    std::vector<GLuint> pages;       // glyph pages
    std::uint64_t pagesGeneration = 0;
    std::vector<std::uint32_t> indices;

    ~Impl() {
        for (GLuint program : programs) {
            if (program != 0) glDeleteProgram(program);
        }
        if (nearestMipSampler != 0) glDeleteSamplers(1, &nearestMipSampler);
        if (vao != 0) glDeleteVertexArrays(1, &vao);
        if (vertexBuffer != 0) glDeleteBuffers(1, &vertexBuffer);
        if (indexBuffer != 0) glDeleteBuffers(1, &indexBuffer);
        if (blank != 0) glDeleteTextures(1, &blank);
        for (GLuint t : atlases) {
            if (t != 0) glDeleteTextures(1, &t);
        }
        for (GLuint t : pages) glDeleteTextures(1, &t);
    }

    // Pictures of atlases met for the first time, premultiplied on the way in.
    void UploadAtlases() {
        const std::vector<UIAtlasTexture>& wanted = list.atlases();
        while (atlases.size() < wanted.size()) {
            const UIAtlasTexture& atlas = wanted[atlases.size()];
            GLuint texture = 0;
            int w = 0, h = 0, channels = 0;
            // Through the checked reader: a FIFO or a device in place of a picture is refused instead of
            // blocking the window for good.
            std::string readError;
            std::optional<std::string> bytes;
            if (!atlas.imageFile.empty()) bytes = input_file::Read(atlas.imageFile.string(), &readError);
            unsigned char* pixels =
                bytes && bytes->size() <= static_cast<std::size_t>(std::numeric_limits<int>::max())
                    ? stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                                            static_cast<int>(bytes->size()), &w, &h, &channels, 4)
                    : nullptr;
            if (pixels != nullptr) {
                const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
                for (std::size_t i = 0; i < n; ++i) {
                    unsigned char* p = pixels + i * 4;
                    for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>((p[c] * p[3] + 127) / 255);
                }
                texture = UITexture(w, h, GL_RGBA, pixels, true);
                stbi_image_free(pixels);
            } else if (!atlas.imageFile.empty()) {
                std::string line = "UIRenderer: cannot read the atlas picture ";
                line += atlas.imageFile.string();
                if (!readError.empty()) {
                    line += ": ";
                    line += readError;
                }
                Log::Error(line);
            }
            atlases.push_back(texture);
        }
    }

    // New glyph pages, and the rows drawn into the others since the last frame.
    void UploadGlyphs() {
        GlyphAtlas& glyphs = list.glyphs();
        const auto& wanted = glyphs.pages();
        if (glyphs.generation() != pagesGeneration) {  // the atlas started over
            for (GLuint t : pages) glDeleteTextures(1, &t);
            pages.clear();
            pagesGeneration = glyphs.generation();
        }
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            const GlyphAtlas::Page& page = wanted[i];
            // A new page's texture starts undrawn: only the rows glyphs were drawn into go up, below, and quads
            // sample only those.
            if (i >= pages.size()) {
                pages.push_back(UITexture(GlyphAtlas::kPageSize, GlyphAtlas::kPageSize, GL_RED, nullptr, false));
            }
            if (page.dirtyBegin == page.dirtyEnd) continue;
            glBindTexture(GL_TEXTURE_2D, pages[i]);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, page.dirtyBegin, GlyphAtlas::kPageSize, page.dirtyEnd - page.dirtyBegin,
                            GL_RED, GL_UNSIGNED_BYTE,
                            page.pixels.data() + static_cast<std::size_t>(page.dirtyBegin) * GlyphAtlas::kPageSize);
            glyphs.MarkUploaded(i);
        }
    }

    void UploadGeometry() {
        const std::vector<UIDrawVertex>& vertices = list.vertices();
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        if (vertices.size() > vertexCapacity) vertexCapacity = vertices.size() * 3 / 2;
        // A fresh store each frame, so the driver need not wait for the last frame's draws.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCapacity * sizeof(UIDrawVertex)), nullptr,
                     GL_DYNAMIC_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size() * sizeof(UIDrawVertex)),
                        vertices.data());
        const int quads = list.quadCount();
        if (quads > indexQuads) {
            indexQuads = quads * 3 / 2 + 64;
            indices.resize(static_cast<std::size_t>(indexQuads) * 6);
            for (int q = 0; q < indexQuads; ++q) {
                const auto v = static_cast<std::uint32_t>(q * 4);
                std::uint32_t* i = &indices[static_cast<std::size_t>(q) * 6];
                i[0] = v;
                i[1] = v + 1;
                i[2] = v + 2;
                i[3] = v;
                i[4] = v + 2;
                i[5] = v + 3;
            }
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                         indices.data(), GL_STATIC_DRAW);
        }
    }
};

UIRenderer::UIRenderer() = default;
UIRenderer::~UIRenderer() = default;

std::string UIRenderer::Init() {
    auto impl = std::make_unique<Impl>();
    std::string error;
    const char* const fragments[3] = {kUiFlatFragmentShader, kUiImageFragmentShader, kUiTextFragmentShader};
    const char* const names[3] = {"the interface's flat", "the interface's image", "the interface's text"};
    for (int k = 0; k < 3; ++k) {
        impl->programs[k] = LinkGlProgram(names[k], kUiVertexShader, fragments[k], error);
        if (impl->programs[k] == 0) return error;
        impl->sizeUniforms[k] = glGetUniformLocation(impl->programs[k], "uSize");
        glUseProgram(impl->programs[k]);
        if (const GLint image = glGetUniformLocation(impl->programs[k], "uImage"); image >= 0) glUniform1i(image, 0);
        if (const GLint glyphs = glGetUniformLocation(impl->programs[k], "uGlyphs"); glyphs >= 0) glUniform1i(glyphs, 1);
    }
    glUseProgram(0);
    glGenSamplers(1, &impl->nearestMipSampler);
    glSamplerParameteri(impl->nearestMipSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glSamplerParameteri(impl->nearestMipSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(impl->nearestMipSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(impl->nearestMipSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenVertexArrays(1, &impl->vao);
    glGenBuffers(1, &impl->vertexBuffer);
    glGenBuffers(1, &impl->indexBuffer);
    glBindVertexArray(impl->vao);
    glBindBuffer(GL_ARRAY_BUFFER, impl->vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, impl->indexBuffer);
    const auto stride = static_cast<GLsizei>(sizeof(UIDrawVertex));
    auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(UIDrawVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(UIDrawVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(UIDrawVertex, r)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(UIDrawVertex, hole)));
    glEnableVertexAttribArray(4);
    glVertexAttribIPointer(4, 1, GL_UNSIGNED_BYTE, stride, at(offsetof(UIDrawVertex, mode)));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 1, GL_FLOAT, GL_FALSE, stride, at(offsetof(UIDrawVertex, depth)));
    glBindVertexArray(0);

    const unsigned char white[4] = {255, 255, 255, 255};
    impl->blank = UITexture(1, 1, GL_RGBA, white, false);
    impl_ = std::move(impl);
    return {};
}

void UIRenderer::SetQuality(RenderQuality quality) {
    if (impl_) impl_->quality = quality;
}

void UIRenderer::Draw(World& world, int width, int height, RenderStats& stats) {
    Build(world, width, height);
    DrawPart(Part::All, width, height, stats);
}

void UIRenderer::Build(World& world, int width, int height) {
    if (impl_ == nullptr) return;
    Impl& r = *impl_;
    r.width = width;
    r.height = height;
    r.list.Build(world, width, height);
    if (r.list.batches().empty()) return;
    r.UploadAtlases();
    r.UploadGlyphs();
    r.UploadGeometry();
}

void UIRenderer::DrawPart(Part part, int targetWidth, int targetHeight, RenderStats& stats) {
    if (impl_ == nullptr) return;
    Impl& r = *impl_;
    if (r.list.batches().empty()) return;
    glBindVertexArray(r.vao);
    for (int k = 0; k < 3; ++k) {
        glUseProgram(r.programs[k]);
        glUniform2f(r.sizeUniforms[k], static_cast<float>(r.width), static_cast<float>(r.height));
    }
    const float sx = static_cast<float>(targetWidth) / static_cast<float>(std::max(r.width, 1));
    const float sy = static_cast<float>(targetHeight) / static_cast<float>(std::max(r.height, 1));
    GLuint usedProgram = r.programs[2];
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthFunc(GL_LEQUAL);
    const bool nearestMip = ProfileOf(r.quality).bilinearInterface;
    if (nearestMip) glBindSampler(0, r.nearestMipSampler);
    GLuint boundImage = ~0u, boundPage = ~0u;
    bool scissoring = false, depthTesting = false;
    const std::vector<UIDrawVertex>& vertices = r.list.vertices();
    for (const UIDrawBatch& batch : r.list.batches()) {
        if (batch.quadCount == 0) continue;
        if ((part == Part::World && !batch.inScene) || (part == Part::Overlay && batch.inScene)) continue;
        if (batch.inScene != depthTesting) {
            if (batch.inScene) {
                glEnable(GL_DEPTH_TEST);
            } else {
                glDisable(GL_DEPTH_TEST);
            }
            depthTesting = batch.inScene;
        }
        const GLuint image = batch.imageTexture >= 0 && r.atlases[static_cast<std::size_t>(batch.imageTexture)] != 0
                                 ? r.atlases[static_cast<std::size_t>(batch.imageTexture)]
                                 : r.blank;
        const GLuint page = batch.glyphPage >= 0 ? r.pages[static_cast<std::size_t>(batch.glyphPage)] : r.blank;
        if (image != boundImage) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, image);
            boundImage = image;
        }
        if (page != boundPage) {
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, page);
            boundPage = page;
        }
        if (batch.clipped) {
            if (!scissoring) glEnable(GL_SCISSOR_TEST);
            scissoring = true;
            if (sx == 1 && sy == 1) {
                glScissor(batch.scissor.x, batch.scissor.y, batch.scissor.width, batch.scissor.height);
            } else {
                const int x0 = static_cast<int>(std::floor(static_cast<float>(batch.scissor.x) * sx));
                const int y0 = static_cast<int>(std::floor(static_cast<float>(batch.scissor.y) * sy));
                const int x1 = static_cast<int>(std::ceil(static_cast<float>(batch.scissor.x + batch.scissor.width) * sx));
                const int y1 = static_cast<int>(std::ceil(static_cast<float>(batch.scissor.y + batch.scissor.height) * sy));
                glScissor(x0, y0, x1 - x0, y1 - y0);
            }
        } else if (scissoring) {
            glDisable(GL_SCISSOR_TEST);
            scissoring = false;
        }
        // The batch's quads in runs of one kind, each through its own program, in their order.
        const int end = batch.firstQuad + batch.quadCount;
        for (int first = batch.firstQuad; first < end;) {
            const UIQuadKind kind = KindOf(vertices[static_cast<std::size_t>(first) * 4].mode);
            int last = first + 1;
            while (last < end && KindOf(vertices[static_cast<std::size_t>(last) * 4].mode) == kind) ++last;
            const GLuint program = r.programs[static_cast<int>(kind)];
            if (program != usedProgram) {
                glUseProgram(program);
                usedProgram = program;
            }
            glDrawElements(GL_TRIANGLES, (last - first) * 6, GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(static_cast<std::size_t>(first) * 6 * sizeof(std::uint32_t)));
            ++stats.drawCalls;
            stats.triangles += (last - first) * 2;
            first = last;
        }
    }
    if (scissoring) glDisable(GL_SCISSOR_TEST);
    if (nearestMip) glBindSampler(0, 0);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

}  // namespace platform::sdl
