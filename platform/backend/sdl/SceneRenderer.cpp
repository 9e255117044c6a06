// The 3D pass: a shadow map from the key light, then every batch instanced, lit warm with soft shadow edges; then
// the marked characters' tinted shapes where the scene in front of them hides them. The quality level picks the
// shadows (the full map, a coarser one drawn every few frames, or blobs under the characters) and the lighting
// (per pixel, or per vertex without pow() for a software rasteriser).
#include "platform/backend/sdl/SceneRenderer.h"

#include <epoxy/gl.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/backend/sdl/GlProgram.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/SceneDrawList.h"

namespace platform::sdl {

namespace {

// What every pass's vertex stage starts with: the mesh's vertex, the instance's transform (three columns and a
// translation), colour and extras, and the transform applied, so each pass puts a piece at the same depth.
const char* const kInstancedVertexHeader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 iC0;
layout(location = 3) in vec3 iC1;
layout(location = 4) in vec3 iC2;
layout(location = 5) in vec3 iT;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iExtra;
vec3 InstanceWorld() { return iC0 * aPosition.x + iC1 * aPosition.y + iC2 * aPosition.z + iT; }
// Columns over their squared lengths: the inverse transpose of a rotation times a scale.
vec3 InstanceNormal() {
    return iC0 * (aNormal.x / max(dot(iC0, iC0), 1e-8)) + iC1 * (aNormal.y / max(dot(iC1, iC1), 1e-8))
         + iC2 * (aNormal.z / max(dot(iC2, iC2), 1e-8));
}
)";

const std::string kSceneVertexShader = std::string(kInstancedVertexHeader) + R"(
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
out vec4 vLight;
out vec2 vExtra;
void main() {
    vec3 world = InstanceWorld();
    vNormal = InstanceNormal();
    vWorld = world;
    vColor = iColor;
    vExtra = iExtra.xy;
    vLight = uLightViewProjection * vec4(world, 1.0);
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// After the version line, the level's SHADOW_TAPS (9, 4 or 1) and PLAIN_POWERS (the sheen's and the corners'
// powers as products, which a software rasteriser does at a fraction of pow()'s cost).
const char* const kSceneFragmentShader = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
in vec4 vLight;
in vec2 vExtra;
uniform vec3 uLightDirection;
uniform vec3 uCameraPosition;
uniform sampler2DShadow uShadow;
uniform float uShadowTexel;
uniform vec2 uViewport;
out vec4 fragColor;
vec3 toLinear(vec3 c) { return pow(c, vec3(2.2)); }
float shadowAt() {
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
#if SHADOW_TAPS == 9
    float lit = 0.0;
    // Nine filtered taps, each a 2 x 2 comparison: a soft edge a few texels wide.
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            lit += texture(uShadow, vec3(p.xy + vec2(x, y) * uShadowTexel * 1.5, p.z - 0.0015));
    return lit / 9.0;
#elif SHADOW_TAPS == 4
    // Four taps a texel apart on the coarser map: about as soft, at under half the fetches.
    vec2 d = vec2(uShadowTexel * 0.75);
    float lit = texture(uShadow, vec3(p.xy + vec2(-d.x, -d.y), p.z - 0.0025))
              + texture(uShadow, vec3(p.xy + vec2(d.x, -d.y), p.z - 0.0025))
              + texture(uShadow, vec3(p.xy + vec2(-d.x, d.y), p.z - 0.0025))
              + texture(uShadow, vec3(p.xy + vec2(d.x, d.y), p.z - 0.0025));
    return lit * 0.25;
#else
    return texture(uShadow, vec3(p.xy, p.z - 0.0025));
#endif
}
void main() {
    vec3 n = normalize(vNormal);
    vec3 toLight = -uLightDirection;
    float diffuse = max(dot(n, toLight), 0.0);
    float shadow = vExtra.x > 0.5 ? shadowAt() : 1.0;
    vec3 albedo = toLinear(vColor.rgb);
    // A warm sky and a darker wooden bounce from below, then the key light.
    vec3 hemisphere = mix(vec3(0.20, 0.13, 0.09), vec3(0.46, 0.40, 0.34), n.y * 0.5 + 0.5);
    vec3 sun = vec3(1.35, 1.12, 0.86) * diffuse * mix(0.18, 1.0, shadow);
    vec3 lit = albedo * (hemisphere + sun);
    // A soft sheen towards the camera keeps round shapes readable.
    vec3 v = normalize(uCameraPosition - vWorld);
#if PLAIN_POWERS
    float edge = 1.0 - max(dot(n, v), 0.0);
    float rim = edge * edge * edge * 0.10;
#else
    float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.10;
#endif
    lit += albedo * rim;
    lit = mix(lit, albedo * 1.2, vExtra.y);
    // Gentle filmic shoulder, a soft darkening towards the corners, then back to display values.
    lit = lit / (1.0 + lit * 0.18);
    vec2 fromMiddle = gl_FragCoord.xy / uViewport - 0.5;
#if PLAIN_POWERS
    float corner = clamp(length(fromMiddle) * 1.25, 0.0, 1.0);
    lit *= 1.0 - 0.35 * corner * corner * sqrt(corner);
#else
    lit *= 1.0 - 0.35 * pow(clamp(length(fromMiddle) * 1.25, 0.0, 1.0), 2.5);
#endif
    fragColor = vec4(pow(lit * 1.1, vec3(1.0 / 2.2)), 1.0);
}
)";

// The low level's lighting: the same warm sky, key light, sheen and filmic shoulder, worked out once per vertex (the
// pieces are small, and the floor and walls flat), so a pixel only takes the corners' darkening. No shadow map: the
// characters' blobs stand in for it.
const std::string kCheapVertexShader = std::string(kInstancedVertexHeader) + R"(
uniform mat4 uViewProjection;
uniform vec3 uLightDirection;
uniform vec3 uCameraPosition;
out vec3 vShade;
void main() {
    vec3 world = InstanceWorld();
    vec3 n = normalize(InstanceNormal());
    float diffuse = max(dot(n, -uLightDirection), 0.0);
    vec3 albedo = pow(iColor.rgb, vec3(2.2));
    vec3 hemisphere = mix(vec3(0.20, 0.13, 0.09), vec3(0.46, 0.40, 0.34), n.y * 0.5 + 0.5);
    vec3 lit = albedo * (hemisphere + vec3(1.35, 1.12, 0.86) * diffuse);
    float edge = 1.0 - max(dot(n, normalize(uCameraPosition - world)), 0.0);
    lit += albedo * (edge * edge * edge * 0.10);
    lit = mix(lit, albedo * 1.2, iExtra.y);
    lit = lit / (1.0 + lit * 0.18);
    vShade = pow(lit * 1.1, vec3(1.0 / 2.2));
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// The corners' darkening of the full shader, taken to display values: 1 - 0.35 t^2.5 there is about
// 1 - 0.16 t^2.5 here, with t^2.5 as t * t * sqrt(t).
const char* const kCheapFragmentShader = R"(#version 330 core
in vec3 vShade;
uniform vec2 uViewport;
out vec4 fragColor;
void main() {
    float t = clamp(length(gl_FragCoord.xy / uViewport - 0.5) * 1.25, 0.0, 1.0);
    fragColor = vec4(vShade * (1.0 - 0.16 * t * t * sqrt(t)), 1.0);
}
)";

// A character's blob: the plane's square lying on the floor, darkest in the middle and fading to nothing at its rim.
const std::string kBlobVertexShader = std::string(kInstancedVertexHeader) + R"(
uniform mat4 uViewProjection;
out vec2 vAt;
flat out float vStrength;
void main() {
    vAt = aPosition.xz * 2.0;
    vStrength = iColor.a;
    vec3 world = InstanceWorld();
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

const char* const kBlobFragmentShader = R"(#version 330 core
in vec2 vAt;
flat in float vStrength;
out vec4 fragColor;
void main() {
    float r = dot(vAt, vAt);
    float a = clamp(1.0 - r, 0.0, 1.0);
    fragColor = vec4(0.0, 0.0, 0.0, vStrength * a * a);
}
)";

const std::string kShadowVertexShader = std::string(kInstancedVertexHeader) + R"(
uniform mat4 uLightViewProjection;
void main() {
    vec3 world = InstanceWorld();
    gl_Position = uLightViewProjection * vec4(world, 1.0);
}
)";

const char* const kShadowFragmentShader = R"(#version 330 core
void main() {}
)";

// The position is worked out as the scene's shader does, so a piece's own visible surface matches its depth.
const std::string kSilhouetteVertexShader = std::string(kInstancedVertexHeader) + R"(
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec3 vWorld;
flat out vec4 vColor;
void main() {
    vec3 world = InstanceWorld();
    vNormal = InstanceNormal();
    vWorld = world;
    vColor = iColor;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Flat, brighter and stronger towards the edges, so the shape reads as a figure with an outline.
const char* const kSilhouetteFragmentShader = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
flat in vec4 vColor;
uniform vec3 uCameraPosition;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 v = normalize(uCameraPosition - vWorld);
    float rim = pow(1.0 - max(dot(n, v), 0.0), 2.0);
    fragColor = vec4(min(vColor.rgb * (0.8 + 0.45 * rim), vec3(1.0)), vColor.a * (0.7 + 0.3 * rim));
}
)";

// The scene's program of one level: the full lighting with its shadow taps, or the low level's per-vertex one.
struct SceneProgram {
    GLuint program = 0;
    GLint uViewProjection = -1, uLightViewProjection = -1, uLightDirection = -1, uCameraPosition = -1, uShadow = -1,
          uShadowTexel = -1, uViewport = -1;
};

}  // namespace

struct SceneRenderer::Impl {
    SceneDrawList list;
    SceneProgram full, coarse, cheap;  // high, medium and low
    GLuint shadowProgram = 0, silhouetteProgram = 0, blobProgram = 0;
    GLint uSilhouetteViewProjection = -1, uSilhouetteCamera = -1, uShadowLight = -1, uBlobViewProjection = -1;
    GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0, instanceBuffer = 0;
    GLuint shadowTexture = 0, shadowFramebuffer = 0;
    int shadowSize = 0;  // of the map the texture holds now
    RenderQuality quality = RenderQuality::High;
    // The map last drawn and the light's view it was drawn with: a level that draws it every few frames samples
    // it with that view in between.
    int framesSinceShadow = 0;
    bool shadowValid = false;
    Matrix4 shadowLight;
    std::size_t instanceCapacity = 0;
    int uploadedMeshes = 0;
    std::vector<int> meshFirstIndex, meshIndexCount;
    std::vector<float> vertexScratch;
    std::vector<std::uint32_t> indexScratch;

    ~Impl() {
        for (GLuint p : {full.program, coarse.program, cheap.program, shadowProgram, silhouetteProgram, blobProgram}) {
            if (p != 0) glDeleteProgram(p);
        }
        GLuint buffers[3] = {vertexBuffer, indexBuffer, instanceBuffer};
        glDeleteBuffers(3, buffers);
        if (vao != 0) glDeleteVertexArrays(1, &vao);
        if (shadowTexture != 0) glDeleteTextures(1, &shadowTexture);
        if (shadowFramebuffer != 0) glDeleteFramebuffers(1, &shadowFramebuffer);
    }

    static bool LinkScene(SceneProgram& out, const char* name, const char* vertex, const char* fragment,
                          std::string& error) {
        out.program = LinkGlProgram(name, vertex, fragment, error);
        if (out.program == 0) return false;
        out.uViewProjection = glGetUniformLocation(out.program, "uViewProjection");
        out.uLightViewProjection = glGetUniformLocation(out.program, "uLightViewProjection");
        out.uLightDirection = glGetUniformLocation(out.program, "uLightDirection");
        out.uCameraPosition = glGetUniformLocation(out.program, "uCameraPosition");
        out.uShadow = glGetUniformLocation(out.program, "uShadow");
        out.uShadowTexel = glGetUniformLocation(out.program, "uShadowTexel");
        out.uViewport = glGetUniformLocation(out.program, "uViewport");
        return true;
    }

    // The full scene shader with its taps, after the version line.
    static bool LinkFull(SceneProgram& out, int taps, bool plainPowers, std::string& error) {
        std::string fragment = "#version 330 core\n#define SHADOW_TAPS " + std::to_string(taps) + "\n";
        fragment += plainPowers ? "#define PLAIN_POWERS 1\n" : "#define PLAIN_POWERS 0\n";
        fragment += kSceneFragmentShader;
        return LinkScene(out, "the scene's", kSceneVertexShader.c_str(), fragment.c_str(), error);
    }

    // The depth map at the level's size; "" or why not.
    std::string MakeShadowMap(int size) {
        if (size == shadowSize && shadowTexture != 0) return {};
        if (shadowTexture == 0) glGenTextures(1, &shadowTexture);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        // Sixteen bits of depth: a step of the map is a hundredth of the comparison's bias, so the shadows fall where
        // they would with more, in half the memory.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindTexture(GL_TEXTURE_2D, 0);
        if (shadowFramebuffer == 0) glGenFramebuffers(1, &shadowFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (status != GL_FRAMEBUFFER_COMPLETE) return "the shadow map's framebuffer is incomplete";
        shadowSize = size;
        shadowValid = false;
        return {};
    }

    // Every mesh of the library in one vertex and one index buffer; again whenever the library grew.
    void UploadMeshes() {
        const MeshLibrary& meshes = list.meshes();
        if (meshes.size() == uploadedMeshes) return;
        vertexScratch.clear();
        indexScratch.clear();
        meshFirstIndex.assign(static_cast<std::size_t>(meshes.size()), 0);
        meshIndexCount.assign(static_cast<std::size_t>(meshes.size()), 0);
        for (int i = 0; i < meshes.size(); ++i) {
            const MeshData& mesh = meshes.mesh(i);
            const auto base = static_cast<std::uint32_t>(vertexScratch.size() / 6);
            for (const MeshVertex& v : mesh.vertices) {
                vertexScratch.insert(vertexScratch.end(),
                                     {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z});
            }
            meshFirstIndex[static_cast<std::size_t>(i)] = static_cast<int>(indexScratch.size());
            meshIndexCount[static_cast<std::size_t>(i)] = static_cast<int>(mesh.indices.size());
            for (std::uint32_t index : mesh.indices) indexScratch.push_back(base + index);
        }
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexScratch.size() * sizeof(float)),
                     vertexScratch.data(), GL_STATIC_DRAW);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                              reinterpret_cast<const void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexScratch.size() * sizeof(std::uint32_t)),
                     indexScratch.data(), GL_STATIC_DRAW);
        uploadedMeshes = meshes.size();
        // The driver holds its own copy now; the library grows seldom, so the scratch is not kept for it.
        std::vector<float>().swap(vertexScratch);
        std::vector<std::uint32_t>().swap(indexScratch);
    }

    void UploadInstances() {
        const auto& instances = list.instances();
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        const std::size_t bytes = instances.size() * sizeof(SceneInstance);
        if (instances.size() > instanceCapacity) {
            instanceCapacity = instances.size() + instances.size() / 2 + 16;
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity * sizeof(SceneInstance)), nullptr,
                         GL_STREAM_DRAW);
        }
        if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
    }

    // Points the per-instance attributes at a batch's first instance.
    void PointInstances(int first) const {
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        const std::size_t base = static_cast<std::size_t>(first) * sizeof(SceneInstance);
        const auto at = [base](std::size_t offset) { return reinterpret_cast<const void*>(base + offset); };
        const GLsizei stride = sizeof(SceneInstance);
        glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(SceneInstance, c0)));
        glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(SceneInstance, c1)));
        glVertexAttribPointer(4, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(SceneInstance, c2)));
        glVertexAttribPointer(5, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(SceneInstance, t)));
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(SceneInstance, color)));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(SceneInstance, extra)));
    }

    void DrawBatches(bool shadowPass, RenderStats& stats) const {
        DrawBatches(list.batches(), shadowPass, !shadowPass, stats);
    }

    // onlyCasters: the shadow map's pass; countObjects: the pass that draws each object once.
    void DrawBatches(const std::vector<SceneBatch>& batches, bool onlyCasters, bool countObjects,
                     RenderStats& stats) const {
        for (const SceneBatch& batch : batches) {
            if (onlyCasters && !batch.castShadows) continue;
            PointInstances(batch.first);
            const int count = meshIndexCount[static_cast<std::size_t>(batch.mesh)];
            const auto offset = static_cast<std::size_t>(meshFirstIndex[static_cast<std::size_t>(batch.mesh)]) *
                                sizeof(std::uint32_t);
            glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, reinterpret_cast<const void*>(offset),
                                    batch.count);
            ++stats.drawCalls;
            stats.triangles += count / 3 * batch.count;
            if (countObjects) stats.instances += batch.count;
        }
    }

    // The depth from the light, nudged back against acne, into the map.
    void DrawShadowMap(const QualityProfile& profile, const SceneView& view, RenderStats& stats) {
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
        glViewport(0, 0, shadowSize, shadowSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 2.0f);
        // Thin pads and planes cast from either side, unless the level takes only the faces towards the light.
        if (!profile.cullCasters) glDisable(GL_CULL_FACE);
        glUseProgram(shadowProgram);
        glUniformMatrix4fv(uShadowLight, 1, GL_FALSE, view.lightViewProjection.m);
        DrawBatches(true, stats);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_CULL_FACE);
        shadowLight = view.lightViewProjection;
        shadowValid = true;
        framesSinceShadow = 0;
        ++stats.shadowMaps;
    }

    // The blobs darken the floor where they lie in view: over what is drawn, tested against its depth, not
    // written into it.
    void DrawBlobs(const SceneView& view, RenderStats& stats) const {
        if (list.blobBatches().empty()) return;
        glUseProgram(blobProgram);
        glUniformMatrix4fv(uBlobViewProjection, 1, GL_FALSE, view.viewProjection.m);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f, -2.0f);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        DrawBatches(list.blobBatches(), false, false, stats);
        glDisable(GL_BLEND);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
    }

    // The marked pieces where they are hidden: first the stencil takes where they show themselves (nudged nearer,
    // so their own surfaces pass), then the tint goes where the depth says something else lies in front, outside
    // those places, so a piece behind its own arm is not tinted.
    void DrawSilhouettes(const SceneView& view, RenderStats& stats) const {
        const std::vector<SceneBatch>& batches = list.silhouetteBatches();
        if (batches.empty()) return;
        glUseProgram(silhouetteProgram);
        glUniformMatrix4fv(uSilhouetteViewProjection, 1, GL_FALSE, view.viewProjection.m);
        glUniform3f(uSilhouetteCamera, view.cameraPosition.x, view.cameraPosition.y, view.cameraPosition.z);
        glDepthMask(GL_FALSE);
        glEnable(GL_STENCIL_TEST);
        glStencilMask(0xFF);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f, -4.0f);
        glStencilFunc(GL_ALWAYS, 1, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        DrawBatches(batches, false, false, stats);
        glDisable(GL_POLYGON_OFFSET_FILL);

        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthFunc(GL_GREATER);
        glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        DrawBatches(batches, false, false, stats);
        glDisable(GL_BLEND);
        glDisable(GL_STENCIL_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
    }
};

SceneRenderer::SceneRenderer() = default;
SceneRenderer::~SceneRenderer() = default;

std::string SceneRenderer::Init() {
    auto impl = std::make_unique<Impl>();
    std::string error;
    if (!Impl::LinkFull(impl->full, 9, false, error) || !Impl::LinkFull(impl->coarse, 4, true, error) ||
        !Impl::LinkScene(impl->cheap, "the low level's scene", kCheapVertexShader.c_str(), kCheapFragmentShader, error)) {
        return error;
    }
    impl->shadowProgram = LinkGlProgram("the shadow map's", kShadowVertexShader.c_str(), kShadowFragmentShader, error);
    if (impl->shadowProgram == 0) return error;
    impl->uShadowLight = glGetUniformLocation(impl->shadowProgram, "uLightViewProjection");
    impl->silhouetteProgram =
        LinkGlProgram("the silhouettes'", kSilhouetteVertexShader.c_str(), kSilhouetteFragmentShader, error);
    if (impl->silhouetteProgram == 0) return error;
    impl->uSilhouetteViewProjection = glGetUniformLocation(impl->silhouetteProgram, "uViewProjection");
    impl->uSilhouetteCamera = glGetUniformLocation(impl->silhouetteProgram, "uCameraPosition");
    impl->blobProgram = LinkGlProgram("the blob shadows'", kBlobVertexShader.c_str(), kBlobFragmentShader, error);
    if (impl->blobProgram == 0) return error;
    impl->uBlobViewProjection = glGetUniformLocation(impl->blobProgram, "uViewProjection");

    glGenVertexArrays(1, &impl->vao);
    GLuint buffers[3];
    glGenBuffers(3, buffers);
    impl->vertexBuffer = buffers[0];
    impl->indexBuffer = buffers[1];
    impl->instanceBuffer = buffers[2];
    glBindVertexArray(impl->vao);
    glBindBuffer(GL_ARRAY_BUFFER, impl->instanceBuffer);
    for (GLuint attribute = 2; attribute <= 7; ++attribute) {
        glEnableVertexAttribArray(attribute);
        glVertexAttribDivisor(attribute, 1);
    }
    glBindVertexArray(0);

    if (error = impl->MakeShadowMap(ProfileOf(impl->quality).shadowMapSize); !error.empty()) return error;
    impl_ = std::move(impl);
    return {};
}

void SceneRenderer::SetQuality(RenderQuality quality) {
    if (!impl_ || impl_->quality == quality) return;
    impl_->quality = quality;
    impl_->shadowValid = false;
}

RenderQuality SceneRenderer::quality() const { return impl_ ? impl_->quality : RenderQuality::High; }

void SceneRenderer::Draw(World& world, int width, int height, RenderStats& stats) {
    if (!impl_) return;
    Impl& s = *impl_;
    const QualityProfile& profile = ProfileOf(s.quality);
    const bool mapped = profile.shadows == ShadowKind::Map;
    GLint target = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    // The room's dark warm surround where no wall is.
    glClearColor(0.10f, 0.065f, 0.05f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    s.list.SetBlobShadows(profile.shadows == ShadowKind::Blobs);
    if (mapped) s.list.SetShadowMapSize(profile.shadowMapSize);
    s.list.Build(world, width, height);
    const SceneView& view = s.list.view();
    if (!view.hasCamera || s.list.batches().empty()) return;
    glBindVertexArray(s.vao);
    s.UploadMeshes();
    s.UploadInstances();

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);

    if (mapped) {
        if (s.MakeShadowMap(profile.shadowMapSize).empty() &&
            (!s.shadowValid || ++s.framesSinceShadow >= profile.shadowEvery)) {
            s.DrawShadowMap(profile, view, stats);
        }
    }

    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    glViewport(0, 0, width, height);
    const SceneProgram& program = !mapped ? s.cheap : profile.shadowTaps >= 9 && !profile.plainPowers ? s.full : s.coarse;
    glUseProgram(program.program);
    glUniformMatrix4fv(program.uViewProjection, 1, GL_FALSE, view.viewProjection.m);
    glUniform3f(program.uLightDirection, view.lightDirection.x, view.lightDirection.y, view.lightDirection.z);
    glUniform3f(program.uCameraPosition, view.cameraPosition.x, view.cameraPosition.y, view.cameraPosition.z);
    glUniform2f(program.uViewport, static_cast<float>(width), static_cast<float>(height));
    if (mapped) {
        glUniformMatrix4fv(program.uLightViewProjection, 1, GL_FALSE, s.shadowLight.m);
        glUniform1f(program.uShadowTexel, 1.0f / static_cast<float>(s.shadowSize));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, s.shadowTexture);
        glUniform1i(program.uShadow, 0);
    }
    s.DrawBatches(false, stats);
    s.DrawBlobs(view, stats);
    s.DrawSilhouettes(view, stats);

    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
}

}  // namespace platform::sdl
