// Procedural low-poly primitives: rings of revolution for the round ones, polygons for the (chamfered) box.
#include "platform/render/Mesh.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr int kMeshRoundSegments = 14;  // around the y axis
constexpr int kMeshSphereBands = 8;      // pole to pole
constexpr int kMeshCapBands = 3;         // per half of a capsule

class MeshBuilder {
public:
    explicit MeshBuilder(MeshData& out) : out_(out) {}

    std::uint32_t Vertex(Vector3 p, Vector3 n) {
        out_.vertices.push_back({p, n.Normalized()});
        return static_cast<std::uint32_t>(out_.vertices.size() - 1);
    }
    // Winds the triangle so that its geometric normal agrees with its vertices' normals; drops slivers.
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const Vector3 pa = out_.vertices[a].position, pb = out_.vertices[b].position, pc = out_.vertices[c].position;
        const Vector3 cross = Vector3::Cross(pb - pa, pc - pa);
        if (cross.SqrMagnitude() < 1e-12f) return;
        const Vector3 n = out_.vertices[a].normal + out_.vertices[b].normal + out_.vertices[c].normal;
        if (Vector3::Dot(cross, n) < 0) std::swap(b, c);
        out_.indices.push_back(a);
        out_.indices.push_back(b);
        out_.indices.push_back(c);
    }
    // A convex polygon with its corners in order around it, all sharing one normal.
    void Polygon(const Vector3* corners, int count, Vector3 outward) {
        Vector3 centre{};
        for (int i = 0; i < count; ++i) centre += corners[i];
        centre = centre / static_cast<float>(count);
        Vector3 normal = Vector3::Cross(corners[1] - corners[0], corners[2] - corners[0]).Normalized();
        if (Vector3::Dot(normal, outward) < 0) normal = -normal;
        const std::uint32_t first = Vertex(corners[0], normal);
        for (int i = 1; i < count; ++i) Vertex(corners[i], normal);
        for (int i = 1; i + 1 < count; ++i) {
            Triangle(first, first + static_cast<std::uint32_t>(i), first + static_cast<std::uint32_t>(i + 1));
        }
    }

    // One ring of a solid of revolution: radius and height, with the normal's radial and vertical parts.
    struct Ring {
        float radius, y, normalRadial, normalY;
    };
    // Smooth bands between successive rings, closed around the axis.
    void Revolve(const Ring* rings, int count) {
        const std::uint32_t base = static_cast<std::uint32_t>(out_.vertices.size());
        for (int r = 0; r < count; ++r) {
            for (int s = 0; s < kMeshRoundSegments; ++s) {
                const float a = 2 * math::kPi * static_cast<float>(s) / kMeshRoundSegments;
                const float c = std::cos(a), sn = std::sin(a);
                Vertex({rings[r].radius * c, rings[r].y, rings[r].radius * sn},
                       {rings[r].normalRadial * c, rings[r].normalY, rings[r].normalRadial * sn});
            }
        }
        for (int r = 0; r + 1 < count; ++r) {
            for (int s = 0; s < kMeshRoundSegments; ++s) {
                const int s1 = (s + 1) % kMeshRoundSegments;
                const auto at = [&](int ring, int seg) {
                    return base + static_cast<std::uint32_t>(ring * kMeshRoundSegments + seg);
                };
                Triangle(at(r, s), at(r + 1, s), at(r + 1, s1));
                Triangle(at(r, s), at(r + 1, s1), at(r, s1));
            }
        }
    }
    // A flat disc at height y facing up (+1) or down (-1).
    void Cap(float y, float radius, float facing) {
        const Vector3 n{0, facing, 0};
        const std::uint32_t centre = Vertex({0, y, 0}, n);
        for (int s = 0; s < kMeshRoundSegments; ++s) {
            const float a = 2 * math::kPi * static_cast<float>(s) / kMeshRoundSegments;
            Vertex({radius * std::cos(a), y, radius * std::sin(a)}, n);
        }
        for (int s = 0; s < kMeshRoundSegments; ++s) {
            Triangle(centre, centre + 1 + static_cast<std::uint32_t>(s),
                     centre + 1 + static_cast<std::uint32_t>((s + 1) % kMeshRoundSegments));
        }
    }

private:
    MeshData& out_;
};

void MeshBox(MeshBuilder& b, float bevel) {
    const float h = 0.5f, i = 0.5f - bevel;
    // The six faces, inset by the bevel.
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.0f, 1.0f}) {
            Vector3 corners[4];
            const float uv[4][2] = {{i, i}, {-i, i}, {-i, -i}, {i, -i}};
            for (int k = 0; k < 4; ++k) {
                float v[3];
                v[axis] = sign * h;
                v[(axis + 1) % 3] = uv[k][0];
                v[(axis + 2) % 3] = uv[k][1];
                corners[k] = {v[0], v[1], v[2]};
            }
            Vector3 out{};
            (axis == 0 ? out.x : axis == 1 ? out.y : out.z) = sign;
            b.Polygon(corners, 4, out);
        }
    }
    if (bevel <= 0) return;
    // Twelve edge strips between two faces, eight corner triangles between three.
    for (int axis = 0; axis < 3; ++axis) {  // the edge runs along this axis
        const int u = (axis + 1) % 3, w = (axis + 2) % 3;
        for (float su : {-1.0f, 1.0f}) {
            for (float sw : {-1.0f, 1.0f}) {
                float p[4][3];
                const float along[4] = {i, -i, -i, i};
                for (int k = 0; k < 4; ++k) {
                    p[k][axis] = along[k];
                    p[k][u] = su * (k < 2 ? h : i);
                    p[k][w] = sw * (k < 2 ? i : h);
                }
                Vector3 corners[4];
                for (int k = 0; k < 4; ++k) corners[k] = {p[k][0], p[k][1], p[k][2]};
                float o[3] = {0, 0, 0};
                o[u] = su;
                o[w] = sw;
                b.Polygon(corners, 4, {o[0], o[1], o[2]});
            }
        }
    }
    for (float sx : {-1.0f, 1.0f}) {
        for (float sy : {-1.0f, 1.0f}) {
            for (float sz : {-1.0f, 1.0f}) {
                const Vector3 corners[3] = {{sx * h, sy * i, sz * i}, {sx * i, sy * h, sz * i}, {sx * i, sy * i, sz * h}};
                b.Polygon(corners, 3, {sx, sy, sz});
            }
        }
    }
}

void MeshSphere(MeshBuilder& b) {
    MeshBuilder::Ring rings[kMeshSphereBands + 1];
    for (int k = 0; k <= kMeshSphereBands; ++k) {
        const float phi = -math::kPi / 2 + math::kPi * static_cast<float>(k) / kMeshSphereBands;
        rings[k] = {0.5f * std::cos(phi), 0.5f * std::sin(phi), std::cos(phi), std::sin(phi)};
    }
    b.Revolve(rings, kMeshSphereBands + 1);
}

// Radius 0.5 with a straight part 1 long, then halved in height: the unit cube holds it.
void MeshCapsule(MeshBuilder& b) {
    MeshBuilder::Ring rings[2 * (kMeshCapBands + 1)];
    int n = 0;
    for (int half = 0; half < 2; ++half) {
        for (int k = 0; k <= kMeshCapBands; ++k) {
            const float phi = half == 0 ? -math::kPi / 2 + math::kPi / 2 * static_cast<float>(k) / kMeshCapBands
                                        : math::kPi / 2 * static_cast<float>(k) / kMeshCapBands;
            const float y = 0.5f * std::sin(phi) + (half == 0 ? -0.5f : 0.5f);
            // Halving y doubles the normals' vertical part (the inverse transpose of the squash).
            const Vector3 normal = Vector3{std::cos(phi), 2 * std::sin(phi), 0}.Normalized();
            rings[n++] = {0.5f * std::cos(phi), 0.5f * y, normal.x, normal.y};
        }
    }
    b.Revolve(rings, n);
}

void MeshCylinder(MeshBuilder& b) {
    const MeshBuilder::Ring rings[2] = {{0.5f, -0.5f, 1, 0}, {0.5f, 0.5f, 1, 0}};
    b.Revolve(rings, 2);
    b.Cap(0.5f, 0.5f, 1);
    b.Cap(-0.5f, 0.5f, -1);
}

void MeshCone(MeshBuilder& b) {
    const Vector3 slope = Vector3{1, 0.5f, 0}.Normalized();
    // The apex is a ring of radius 0, so each side triangle keeps its own normal there.
    const MeshBuilder::Ring rings[2] = {{0.5f, -0.5f, slope.x, slope.y}, {0, 0.5f, slope.x, slope.y}};
    b.Revolve(rings, 2);
    b.Cap(-0.5f, 0.5f, -1);
}

void MeshPlane(MeshBuilder& b) {
    const Vector3 corners[4] = {{0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}};
    b.Polygon(corners, 4, {0, 1, 0});
}

// Every triangle its own three vertices with the face's normal.
void MeshFlatten(MeshData& mesh) {
    std::vector<MeshVertex> vertices;
    vertices.reserve(mesh.indices.size());
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const Vector3 a = mesh.vertices[mesh.indices[t]].position, b = mesh.vertices[mesh.indices[t + 1]].position,
                      c = mesh.vertices[mesh.indices[t + 2]].position;
        const Vector3 n = Vector3::Cross(b - a, c - a).Normalized();
        vertices.push_back({a, n});
        vertices.push_back({b, n});
        vertices.push_back({c, n});
    }
    mesh.vertices = std::move(vertices);
    for (std::size_t k = 0; k < mesh.indices.size(); ++k) mesh.indices[k] = static_cast<std::uint32_t>(k);
}

}  // namespace

MeshKey MakeMeshKey(MeshPrimitive primitive, MeshShading shading, float bevel) {
    MeshKey key;
    key.primitive = primitive;
    const bool round = primitive != MeshPrimitive::Box && primitive != MeshPrimitive::Plane;
    key.shading = round ? shading : MeshShading::Flat;
    if (primitive == MeshPrimitive::Box) {
        const float clamped = math::Clamp(bevel, 0, 0.25f);
        key.bevelThousandths = static_cast<std::uint16_t>(std::lround(clamped * 1000));
    }
    return key;
}

MeshData BuildMesh(const MeshKey& key) {
    MeshData mesh;
    MeshBuilder b(mesh);
    switch (key.primitive) {
        case MeshPrimitive::Box: MeshBox(b, static_cast<float>(key.bevelThousandths) / 1000.0f); break;
        case MeshPrimitive::Cylinder: MeshCylinder(b); break;
        case MeshPrimitive::Sphere: MeshSphere(b); break;
        case MeshPrimitive::Capsule: MeshCapsule(b); break;
        case MeshPrimitive::Cone: MeshCone(b); break;
        case MeshPrimitive::Plane: MeshPlane(b); break;
    }
    const bool round = key.primitive != MeshPrimitive::Box && key.primitive != MeshPrimitive::Plane;
    if (round && key.shading == MeshShading::Flat) MeshFlatten(mesh);
    if (!mesh.vertices.empty()) {
        mesh.min = mesh.max = mesh.vertices.front().position;
        for (const MeshVertex& v : mesh.vertices) {
            mesh.min = {std::min(mesh.min.x, v.position.x), std::min(mesh.min.y, v.position.y),
                        std::min(mesh.min.z, v.position.z)};
            mesh.max = {std::max(mesh.max.x, v.position.x), std::max(mesh.max.y, v.position.y),
                        std::max(mesh.max.z, v.position.z)};
        }
    }
    return mesh;
}

int MeshLibrary::IndexOf(const MeshKey& key) {
    for (std::size_t i = 0; i < meshes_.size(); ++i) {
        if (meshes_[i].key == key) return static_cast<int>(i);
    }
    meshes_.push_back({key, std::make_unique<MeshData>(BuildMesh(key))});
    return static_cast<int>(meshes_.size() - 1);
}

}  // namespace platform
