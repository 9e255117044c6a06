// One frame of the 3D scene as data for a renderer (no GL here): the active mesh renderers' instances grouped by
// mesh into batches, moved by the characters' procedural animation, with the camera and the light to draw them by;
// and the pieces of characters marked with a Silhouette once more, to be drawn where something hides them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Transform.h"

namespace platform {

class Animator;
class Camera;
class MeshRenderer;
class Silhouette;
class World;

// Column-major 4 x 4, as GL takes it: m[column * 4 + row].
struct Matrix4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Matrix4 operator*(const Matrix4& o) const;
    // The clip-space point (x, y, z, w) of a world point.
    void Transform(Vector3 p, float out[4]) const;
};

// What the shaders read per instance: the model matrix's columns, the colour, then
// (receives shadows 0/1, emission, unused, unused).
struct SceneInstance {
    float c0[3], c1[3], c2[3], t[3];
    float color[4];
    float extra[4];
};

// Instances [first, first + count) share one mesh and whether they cast shadows.
struct SceneBatch {
    int mesh = 0;
    bool castShadows = true;
    int first = 0;
    int count = 0;
};

struct SceneView {
    bool hasCamera = false;
    Matrix4 viewProjection;
    Vector3 cameraPosition{};
    Vector3 lightDirection{};  // the way the light travels (unit)
    Matrix4 lightViewProjection;  // world to the shadow map's clip space
};

class SceneDrawList {
public:
    // The shadow map's size in texels: the light's view is snapped to whole texels of it.
    static constexpr int kShadowMapSize = 1024;
    SceneDrawList();
    ~SceneDrawList();
    SceneDrawList(const SceneDrawList&) = delete;
    SceneDrawList& operator=(const SceneDrawList&) = delete;

    // Walks the world's active renderers for a width x height picture. Reuses its buffers: after the first
    // frames of a scene it allocates nothing unless renderers are added.
    void Build(World& world, int width, int height);

    const std::vector<SceneInstance>& instances() const { return instances_; }
    const std::vector<SceneBatch>& batches() const { return batches_; }
    // The shown pieces under a Silhouette, again, by mesh: instances after those of batches(), each in its
    // silhouette's colour. Drawn only where the scene in front of them hides them.
    const std::vector<SceneBatch>& silhouetteBatches() const { return silhouetteBatches_; }
    // With blob shadows asked for: one soft patch per shown character on the floor under it, stretched the way the
    // key light casts (a flat square of the plane mesh, after the silhouettes' instances); else empty.
    void SetBlobShadows(bool on) { blobShadows_ = on; }
    // The map the light's view is snapped to whole texels of (kShadowMapSize unless set).
    void SetShadowMapSize(int texels) { shadowMapSize_ = texels > 0 ? texels : kShadowMapSize; }
    const std::vector<SceneBatch>& blobBatches() const { return blobBatches_; }
    const SceneView& view() const { return view_; }
    MeshLibrary& meshes() { return meshes_; }
    const MeshLibrary& meshes() const { return meshes_; }
    // The renderers known (active or not); refreshed when the world's hierarchy changes.
    std::size_t rendererCount() const { return entries_.size(); }

private:
    struct Entry {
        MeshRenderer* renderer = nullptr;
        Animator* animator = nullptr;      // of the character this piece belongs to, or null
        Transform* rigRoot = nullptr;      // the animator's object
        const Silhouette* silhouette = nullptr;  // on the object or above, or null
        std::uint8_t part = 0;             // MeshPart, inherited from ancestors where unset
        MeshKey key;
        int mesh = -1;
    };
    struct Pending {
        Matrix3x4 world;
        int entry;
        int bucket;
    };

    void Rescan(World& world);
    void FindCamera(World& world);
    bool Place(const Entry& entry, Matrix3x4& out) const;
    void ComputeView(int width, int height);
    void AddBlobs();

    MeshLibrary meshes_;
    std::vector<Entry> entries_;
    std::vector<Camera*> cameras_;
    std::vector<Pending> pending_;
    std::vector<int> bucketCounts_;
    std::vector<SceneInstance> instances_;
    std::vector<SceneBatch> batches_;
    std::vector<std::size_t> silhouettePending_;  // indices into pending_
    std::vector<SceneBatch> silhouetteBatches_;
    std::vector<Animator*> characters_;  // every animator's object, once
    std::vector<SceneBatch> blobBatches_;
    bool blobShadows_ = false;
    int shadowMapSize_ = kShadowMapSize;
    SceneView view_;
    Camera* camera_ = nullptr;
    const World* world_ = nullptr;
    std::uint64_t hierarchyVersion_ = 0;
    std::size_t componentCount_ = 0;
    Vector3 sceneMin_{}, sceneMax_{};
};

}  // namespace platform
