// Low-poly meshes made on the CPU from a few primitives, each fitting the unit cube [-0.5, 0.5]^3; size and colour
// come per instance, so one mesh serves every seat, bottle or guest of its shape.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

// Box; Cylinder and Cone along y; Sphere; Capsule along y (its ends round for a size twice as tall as wide);
// Plane: the square y = 0 facing up, the only open one.
enum class MeshPrimitive : std::uint8_t { Box, Cylinder, Sphere, Capsule, Cone, Plane };
inline constexpr int kMeshPrimitiveCount = 6;

// Flat: one normal per face, the faceted look of furniture. Smooth: normals of the curved surface, for people.
enum class MeshShading : std::uint8_t { Flat, Smooth };

struct MeshVertex {
    Vector3 position;
    Vector3 normal;  // unit length, pointing out of the solid
};

// Triangles wind so that cross(b - a, c - a) points along their outward normals.
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle
    Vector3 min{}, max{};
    std::size_t triangleCount() const { return indices.size() / 3; }
};

// What makes meshes different; everything else (size, colour) is per instance.
struct MeshKey {
    MeshPrimitive primitive = MeshPrimitive::Box;
    MeshShading shading = MeshShading::Flat;
    std::uint16_t bevelThousandths = 0;  // boxes only: the chamfer's width as a share of the unit edge
    constexpr bool operator==(const MeshKey&) const = default;
};

// Makes the key's mesh. A bevel only applies to boxes (at most 0.25); shading does not change a box or a plane.
MeshData BuildMesh(const MeshKey& key);
// The key for a renderer's settings: the bevel rounded to thousandths, dropped where it has no effect.
MeshKey MakeMeshKey(MeshPrimitive primitive, MeshShading shading, float bevel);

// Meshes made once per key and kept; an index stays valid for the library's life.
class MeshLibrary {
public:
    // The key's index, making its mesh the first time.
    int IndexOf(const MeshKey& key);
    const MeshData& mesh(int index) const { return *meshes_[static_cast<std::size_t>(index)].data; }
    const MeshKey& key(int index) const { return meshes_[static_cast<std::size_t>(index)].key; }
    int size() const { return static_cast<int>(meshes_.size()); }

private:
    struct Entry {
        MeshKey key;
        std::unique_ptr<MeshData> data;
    };
    std::vector<Entry> meshes_;
};

}  // namespace platform
