// The hit filters of one object.
#include "platform/ui/RaycastFilter.h"

#include "platform/scene/GameObject.h"

namespace platform {

bool PassesRaycastFilters(const GameObject& object, Vector2 screenPoint) {
    for (std::size_t i = 1; i < object.componentCount(); ++i) {
        const Component& c = object.componentAt(i);
        if (c.destroyed() || !c.isActiveAndEnabled()) continue;
        const auto* filter = dynamic_cast<const IRaycastFilter*>(&c);
        if (filter != nullptr && !filter->IsRaycastLocationValid(screenPoint)) return false;
    }
    return true;
}

}  // namespace platform
