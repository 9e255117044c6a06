// Mesh renderer settings as the scene files write them.
#include "platform/render/MeshRenderer.h"

#include <string>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Transform.h"

namespace platform {

namespace {

constexpr const char* kMeshPrimitiveNames[kMeshPrimitiveCount] = {"Box", "Cylinder", "Sphere", "Capsule", "Cone",
                                                                  "Plane"};
constexpr const char* kMeshPartNames[] = {"None", "Body", "Head", "Held"};
constexpr int kMeshPartCount = 4;

// Binds an enum through its name; an unknown name fails the load.
template <typename E, int N>
void BindNamed(FieldBinder& binder, std::string_view field, E& value, const char* const (&names)[N]) {
    std::string name = names[static_cast<int>(value)];
    binder.Field(field, name);
    for (int i = 0; i < N; ++i) {
        if (name == names[i]) {
            value = static_cast<E>(i);
            return;
        }
    }
    std::string problem = "unknown name '";
    problem += name;
    problem += "'";
    binder.Reject(field, problem);
}

}  // namespace

const char* MeshPrimitiveName(MeshPrimitive primitive) { return kMeshPrimitiveNames[static_cast<int>(primitive)]; }
const char* MeshPartName(MeshPart part) { return kMeshPartNames[static_cast<int>(part)]; }

void MeshRenderer::BindFields(FieldBinder& binder) {
    BindNamed(binder, "mesh", primitive, kMeshPrimitiveNames);
    const char* const shadingNames[2] = {"Flat", "Smooth"};
    BindNamed(binder, "shading", shading, shadingNames);
    binder.Field("size", size);
    binder.Field("center", center);
    binder.Field("rotation", rotation);
    binder.Field("color", color);
    binder.Field("bevel", bevel);
    binder.Field("castShadows", castShadows);
    binder.Field("receiveShadows", receiveShadows);
    binder.Field("emission", emission);
    static_assert(sizeof(kMeshPartNames) / sizeof(kMeshPartNames[0]) == kMeshPartCount);
    BindNamed(binder, "part", part, kMeshPartNames);
}

Matrix3x4 MeshRenderer::LocalMatrix() const { return Matrix3x4::TRS(center, rotation, size); }

}  // namespace platform
