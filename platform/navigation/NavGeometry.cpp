// The world's floors and statics as Recast's triangles: floors by their top face, statics whole and by footprint.
#include "platform/navigation/NavGeometry.h"

#include <Recast.h>

#include <algorithm>
#include <cstddef>

#include "platform/core/Log.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/navigation/Navigation.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"
#include "platform/scene/World.h"

namespace platform {

void NavGeometry::TriangleSoup::AddBox(const Matrix3x4& m, Vector3 center, Vector3 size, unsigned char area,
                                       bool topOnly) {
    const Vector3 h = size * 0.5f;
    Vector3 c[8];
    for (int i = 0; i < 8; ++i) {
        const Vector3 local{center.x + ((i & 1) ? h.x : -h.x), center.y + ((i & 2) ? h.y : -h.y),
                            center.z + ((i & 4) ? h.z : -h.z)};
        c[i] = m.MultiplyPoint(local);
    }
    // Faces wound counter-clockwise seen from outside in a y-up space, so Recast sees the top as walkable.
    static constexpr int kFaces[6][4] = {{2, 6, 7, 3}, {0, 1, 5, 4}, {0, 2, 3, 1},
                                         {4, 5, 7, 6}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (int f = 0; f < (topOnly ? 1 : 6); ++f) {
        const int* q = kFaces[f];
        AddTriangle(c[q[0]], c[q[1]], c[q[2]], area);
        AddTriangle(c[q[0]], c[q[2]], c[q[3]], area);
    }
}

void NavGeometry::TriangleSoup::AddTriangle(Vector3 a, Vector3 b, Vector3 c, unsigned char area) {
    for (Vector3 v : {a, b, c}) {
        vertices.push_back(v.x);
        vertices.push_back(v.y);
        vertices.push_back(v.z);
    }
    areas.push_back(area);
}

bool NavGeometry::Collect(World& world, const NavMeshBuildSettings& s) {
    bool anyFloor = false;
    for (Component* c : world.components()) {
        if (c->destroyed() || !c->isActiveAndEnabled()) continue;
        const Matrix3x4& m = c->transform().localToWorldMatrix();
        const std::size_t before = soup.vertices.size();
        if (auto* floor = dynamic_cast<NavWalkable*>(c)) {
            soup.AddBox(m, floor->center, floor->size, RC_WALKABLE_AREA, true);
            anyFloor = true;
        } else if (auto* solid = dynamic_cast<NavStatic*>(c)) {
            soup.AddBox(m, solid->center, solid->size, RC_NULL_AREA, false);
            // Faces alone leave the inside of a wide box hollow; its whole footprint is cut out below.
            Footprint f;
            const std::size_t first = soup.vertices.size() - 36 * 3;
            f.hmin = FLT_MAX;
            f.hmax = -FLT_MAX;
            for (std::size_t i = first + 1; i < soup.vertices.size(); i += 3) {
                f.hmin = std::min(f.hmin, soup.vertices[i]);
                f.hmax = std::max(f.hmax, soup.vertices[i]);
            }
            f.hmin -= s.agentClimb;
            const Vector3 h = solid->size * 0.5f;
            const float corners[4][2] = {{-h.x, -h.z}, {h.x, -h.z}, {h.x, h.z}, {-h.x, h.z}};
            for (int k = 0; k < 4; ++k) {
                const Vector3 w = m.MultiplyPoint(solid->center + Vector3{corners[k][0], 0, corners[k][1]});
                f.verts[k * 3] = w.x;
                f.verts[k * 3 + 1] = w.y;
                f.verts[k * 3 + 2] = w.z;
            }
            footprints.push_back(f);
        } else {
            continue;
        }
        for (std::size_t i = before; i < soup.vertices.size(); i += 3) {
            for (int k = 0; k < 3; ++k) {
                bmin[k] = std::min(bmin[k], soup.vertices[i + k]);
                bmax[k] = std::max(bmax[k], soup.vertices[i + k]);
            }
        }
    }
    if (!anyFloor) {
        Log::Error("Navigation: the scene has no walkable floor");
        return false;
    }
    bmax[1] += s.agentHeight;  // room above the highest floor
    return true;
}

}  // namespace platform
