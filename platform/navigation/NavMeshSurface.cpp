// Scene settings of the navmesh's floor and static obstacle markers.
#include "platform/navigation/NavMeshSurface.h"

#include "platform/scene/ComponentRegistry.h"

namespace platform {

void NavWalkable::BindFields(FieldBinder& binder) {
    binder.Field("center", center);
    binder.Field("size", size);
}

void NavStatic::BindFields(FieldBinder& binder) {
    binder.Field("center", center);
    binder.Field("size", size);
}

}  // namespace platform
