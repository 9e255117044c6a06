// Draws one procedural mesh on its object: shape, size, offset, colour, shading, shadows. Compound visuals (a chair,
// a person) are child objects with one renderer each.
#pragma once

#include <cstdint>

#include "platform/scene/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Transform.h"

namespace platform {

// Which piece of a character a renderer is, so the procedural animation knows how to move it: the body squashes
// (sitting, bouncing), the head rides on its top, a held thing (a bottle, a tray) rises to drink or dance. Pieces
// below an object with an Animator move with the whole body; one without a part takes its nearest ancestor's.
enum class MeshPart : std::uint8_t { None, Body, Head, Held };

class MeshRenderer final : public Component {
public:
    MeshPrimitive primitive = MeshPrimitive::Box;
    MeshShading shading = MeshShading::Flat;
    Vector3 size{1, 1, 1};        // extents in the object's space
    Vector3 center{};             // where the mesh's middle sits in the object's space
    Quaternion rotation{};        // of the mesh about its middle
    Color color = Color::White();
    float bevel = 0;              // boxes: chamfer width as a share of the edge
    bool castShadows = true;
    bool receiveShadows = true;
    float emission = 0;           // 0..1: lit by itself (lamps, screens)
    MeshPart part = MeshPart::None;

    // Scene fields: "mesh" ("Box", "Cylinder", "Sphere", "Capsule", "Cone", "Plane"), "size", "center",
    // "rotation" (Euler degrees), "color", "shading" ("Flat", "Smooth"), "bevel", "castShadows", "receiveShadows",
    // "emission", "part" ("Body", "Head", "Held").
    void BindFields(FieldBinder& binder) override;

    // The mesh's placement in the object's space: translate(center) * rotate * scale(size).
    Matrix3x4 LocalMatrix() const;
};

const char* MeshPrimitiveName(MeshPrimitive primitive);
const char* MeshPartName(MeshPart part);

}  // namespace platform
