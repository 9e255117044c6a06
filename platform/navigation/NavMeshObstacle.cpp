// The obstacle component's side of carving: registered while enabled, its hole lifted when it goes.
#include "platform/navigation/NavMeshObstacle.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/navigation/Navigation.h"

namespace platform {

NavMeshObstacle::~NavMeshObstacle() {
    if (system_ != nullptr) system_->RemoveObstacle(*this);
}

void NavMeshObstacle::OnEnable() { NavigationSystem::Of(gameObject().world()).AddObstacle(*this); }

void NavMeshObstacle::OnDisable() {
    if (system_ != nullptr) system_->RemoveObstacle(*this);
}

void NavMeshObstacle::BindFields(FieldBinder& binder) {
    binder.Enum("shape", shape);
    binder.Field("center", center);
    binder.Field("size", size);
    binder.Field("radius", radius);
    binder.Field("height", height);
    binder.Field("carving", carving);
    binder.Field("carveOnlyStationary", carveOnlyStationary);
    binder.Field("carvingMoveThreshold", carvingMoveThreshold);
    binder.Field("carvingTimeToStationary", carvingTimeToStationary);
}

}  // namespace platform
