// Procedural meshes: closed solids, outward unit normals agreeing with the winding, the unit cube's extents,
// flat and smooth shading, bevels, and one mesh per key in the library.
#include "platform/render/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>

namespace {

using platform::MeshData;
using platform::MeshKey;
using platform::MeshPrimitive;
using platform::MeshShading;
using platform::Vector3;

struct MeshCase {
    const char* name;
    MeshPrimitive primitive;
    MeshShading shading;
    float bevel;
};

const MeshCase kMeshCases[] = {
    {"box", MeshPrimitive::Box, MeshShading::Flat, 0},
    {"bevelled box", MeshPrimitive::Box, MeshShading::Flat, 0.1f},
    {"flat cylinder", MeshPrimitive::Cylinder, MeshShading::Flat, 0},
    {"smooth cylinder", MeshPrimitive::Cylinder, MeshShading::Smooth, 0},
    {"flat sphere", MeshPrimitive::Sphere, MeshShading::Flat, 0},
    {"smooth sphere", MeshPrimitive::Sphere, MeshShading::Smooth, 0},
    {"flat capsule", MeshPrimitive::Capsule, MeshShading::Flat, 0},
    {"smooth capsule", MeshPrimitive::Capsule, MeshShading::Smooth, 0},
    {"flat cone", MeshPrimitive::Cone, MeshShading::Flat, 0},
    {"smooth cone", MeshPrimitive::Cone, MeshShading::Smooth, 0},
};

MeshData MeshOf(const MeshCase& c) { return platform::BuildMesh(platform::MakeMeshKey(c.primitive, c.shading, c.bevel)); }

using MeshPoint = std::tuple<long, long, long>;
MeshPoint MeshQuantise(Vector3 p) {
    return {std::lround(p.x * 10000), std::lround(p.y * 10000), std::lround(p.z * 10000)};
}

// Each directed edge (by position, so split vertices count as one) must meet its reverse exactly once.
bool MeshIsClosed(const MeshData& mesh, std::string& why) {
    std::map<std::pair<MeshPoint, MeshPoint>, int> edges;
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
        for (int k = 0; k < 3; ++k) {
            const MeshPoint a = MeshQuantise(mesh.vertices[mesh.indices[t + k]].position);
            const MeshPoint b = MeshQuantise(mesh.vertices[mesh.indices[t + (k + 1) % 3]].position);
            ++edges[{a, b}];
        }
    }
    for (const auto& [edge, count] : edges) {
        const auto reverse = edges.find({edge.second, edge.first});
        if (count != 1 || reverse == edges.end() || reverse->second != 1) {
            why = "an edge is used " + std::to_string(count) + " times, its reverse " +
                  std::to_string(reverse == edges.end() ? 0 : reverse->second);
            return false;
        }
    }
    return true;
}

TEST(Mesh, EverySolidIsClosedWithConsistentWinding) {
    for (const MeshCase& c : kMeshCases) {
        const MeshData mesh = MeshOf(c);
        ASSERT_GT(mesh.triangleCount(), 0u) << c.name;
        std::string why;
        EXPECT_TRUE(MeshIsClosed(mesh, why)) << c.name << ": " << why;
    }
}

TEST(Mesh, NormalsAreUnitFacingOutwardAndAgreeWithTheWinding) {
    for (const MeshCase& c : kMeshCases) {
        const MeshData mesh = MeshOf(c);
        for (const auto& v : mesh.vertices) {
            EXPECT_NEAR(v.normal.Magnitude(), 1.0f, 1e-4f) << c.name;
        }
        for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
            const auto& a = mesh.vertices[mesh.indices[t]];
            const auto& b = mesh.vertices[mesh.indices[t + 1]];
            const auto& d = mesh.vertices[mesh.indices[t + 2]];
            const Vector3 centre = (a.position + b.position + d.position) / 3.0f;
            const Vector3 face = Vector3::Cross(b.position - a.position, d.position - a.position);
            // Every solid here is convex and centred on the origin: outward is away from it.
            EXPECT_GT(Vector3::Dot(face, centre), 0) << c.name << " triangle " << t / 3 << " faces inwards";
            for (const auto* v : {&a, &b, &d}) {
                EXPECT_GT(Vector3::Dot(v->normal, face), 0) << c.name << " triangle " << t / 3
                                                            << " has a normal against its winding";
            }
        }
    }
}

TEST(Mesh, EveryPrimitiveFillsTheUnitCube) {
    for (const MeshCase& c : kMeshCases) {
        const MeshData mesh = MeshOf(c);
        // Round shapes reach the cube's faces within their facets.
        for (float Vector3::*axis : {&Vector3::x, &Vector3::y, &Vector3::z}) {
            EXPECT_GE(mesh.min.*axis, -0.5f - 1e-5f) << c.name;
            EXPECT_LE(mesh.max.*axis, 0.5f + 1e-5f) << c.name;
            EXPECT_LT(mesh.min.*axis, -0.48f) << c.name;
            EXPECT_GT(mesh.max.*axis, 0.48f) << c.name;
        }
    }
    const MeshData plane = platform::BuildMesh(platform::MakeMeshKey(MeshPrimitive::Plane, MeshShading::Flat, 0));
    EXPECT_EQ(plane.triangleCount(), 2u);
    EXPECT_FLOAT_EQ(plane.min.y, 0);
    EXPECT_FLOAT_EQ(plane.max.y, 0);
    for (const auto& v : plane.vertices) EXPECT_FLOAT_EQ(v.normal.y, 1);
}

TEST(Mesh, FlatShadingGivesEachTriangleItsFaceNormalAndSmoothSharesVertices) {
    const MeshData flat = platform::BuildMesh(platform::MakeMeshKey(MeshPrimitive::Sphere, MeshShading::Flat, 0));
    const MeshData smooth = platform::BuildMesh(platform::MakeMeshKey(MeshPrimitive::Sphere, MeshShading::Smooth, 0));
    EXPECT_EQ(flat.triangleCount(), smooth.triangleCount());
    EXPECT_LT(smooth.vertices.size(), flat.vertices.size()) << "smooth shading shares vertices between faces";
    for (std::size_t t = 0; t < flat.indices.size(); t += 3) {
        const Vector3 n = flat.vertices[flat.indices[t]].normal;
        EXPECT_EQ(n, flat.vertices[flat.indices[t + 1]].normal);
        EXPECT_EQ(n, flat.vertices[flat.indices[t + 2]].normal);
    }
    // On a smooth sphere the normal is the direction of the point itself.
    for (const auto& v : smooth.vertices) {
        EXPECT_NEAR(Vector3::Dot(v.normal, v.position.Normalized()), 1.0f, 1e-3f);
    }
}

TEST(Mesh, ABevelCutsTheBoxCornersAndAddsEdgeFaces) {
    const MeshData plain = platform::BuildMesh(platform::MakeMeshKey(MeshPrimitive::Box, MeshShading::Flat, 0));
    const MeshData bevelled = platform::BuildMesh(platform::MakeMeshKey(MeshPrimitive::Box, MeshShading::Flat, 0.1f));
    EXPECT_EQ(plain.triangleCount(), 12u);
    EXPECT_EQ(bevelled.triangleCount(), 12u + 24u + 8u);  // faces, edge strips, corners
    float farthest = 0;
    for (const auto& v : bevelled.vertices) farthest = std::max(farthest, v.position.Magnitude());
    EXPECT_LT(farthest, std::sqrt(0.75f) - 0.01f) << "no vertex is left at the cube's corners";
}

TEST(Mesh, KeysDropSettingsThatChangeNothing) {
    EXPECT_EQ(platform::MakeMeshKey(MeshPrimitive::Box, MeshShading::Smooth, 0),
              platform::MakeMeshKey(MeshPrimitive::Box, MeshShading::Flat, 0));
    EXPECT_EQ(platform::MakeMeshKey(MeshPrimitive::Sphere, MeshShading::Smooth, 0.2f),
              platform::MakeMeshKey(MeshPrimitive::Sphere, MeshShading::Smooth, 0));
    EXPECT_EQ(platform::MakeMeshKey(MeshPrimitive::Box, MeshShading::Flat, 0.9f).bevelThousandths, 250)
        << "a bevel wider than a quarter edge would cross the faces";
    EXPECT_NE(platform::MakeMeshKey(MeshPrimitive::Cylinder, MeshShading::Smooth, 0),
              platform::MakeMeshKey(MeshPrimitive::Cylinder, MeshShading::Flat, 0));
}

TEST(Mesh, TheLibraryMakesOneMeshPerKey) {
    platform::MeshLibrary library;
    const MeshKey box = platform::MakeMeshKey(MeshPrimitive::Box, MeshShading::Flat, 0.05f);
    const MeshKey head = platform::MakeMeshKey(MeshPrimitive::Sphere, MeshShading::Smooth, 0);
    const int a = library.IndexOf(box);
    const int b = library.IndexOf(head);
    const MeshData* first = &library.mesh(a);
    EXPECT_NE(a, b);
    EXPECT_EQ(library.IndexOf(box), a);
    EXPECT_EQ(library.IndexOf(platform::MakeMeshKey(MeshPrimitive::Box, MeshShading::Smooth, 0.0501f)), a);
    EXPECT_EQ(library.size(), 2);
    for (int i = 0; i < 5; ++i) library.IndexOf(platform::MakeMeshKey(MeshPrimitive::Box, MeshShading::Flat, 0.01f * i));
    EXPECT_EQ(&library.mesh(a), first) << "meshes stay where they are as the library grows";
    EXPECT_EQ(library.key(b), head);
}

}  // namespace
