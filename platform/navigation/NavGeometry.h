// What the navmesh is built from: the triangles of the world's active floors and statics, the statics' footprints
// and the bounds around them.
#pragma once

#include <cfloat>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Transform.h"

namespace platform {

class World;
struct NavMeshBuildSettings;

struct NavGeometry {
    // Triangles of a box given by its world corners, in Recast's float layout.
    struct TriangleSoup {
        std::vector<float> vertices;  // 9 floats per triangle
        std::vector<unsigned char> areas;

        void AddBox(const Matrix3x4& m, Vector3 center, Vector3 size, unsigned char area, bool topOnly);
        void AddTriangle(Vector3 a, Vector3 b, Vector3 c, unsigned char area);
        int count() const { return static_cast<int>(areas.size()); }
    };
    // A static's ground plan, cut out of the floor between hmin and hmax: faces alone leave a wide box's inside
    // hollow.
    struct Footprint {
        float verts[12];
        float hmin, hmax;
    };

    TriangleSoup soup;
    std::vector<Footprint> footprints;
    float bmin[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float bmax[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};

    // Gathers the world's active floors and statics; false, with an error log, when there is no floor.
    bool Collect(World& world, const NavMeshBuildSettings& s);
};

}  // namespace platform
