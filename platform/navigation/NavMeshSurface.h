// Scene markers the navmesh is built from: walkable floor boxes and static obstacle boxes.
#pragma once

#include "platform/scene/Component.h"
#include "platform/core/Math.h"

namespace platform {

// A floor area: the top face of this box (local center and size, rotated and scaled with the transform) is walkable.
class NavWalkable final : public Component {
public:
    Vector3 center{};
    Vector3 size{1, 0.1f, 1};

    void BindFields(FieldBinder& binder) override;
};

// A solid box (walls, fixed furniture) cut out of the floor when the navmesh is built; it never moves.
class NavStatic final : public Component {
public:
    Vector3 center{};
    Vector3 size{1, 1, 1};

    void BindFields(FieldBinder& binder) override;
};

}  // namespace platform
