// Scene settings of the see-through marker.
#include "platform/render/Silhouette.h"

#include "platform/scene/ComponentRegistry.h"

namespace platform {

void Silhouette::BindFields(FieldBinder& binder) { binder.Field("color", color); }

}  // namespace platform
