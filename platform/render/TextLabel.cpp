// Scene settings of the 3D text label.
#include "platform/render/TextLabel.h"

#include "platform/scene/ComponentRegistry.h"

namespace platform {

void TextLabel::BindFields(FieldBinder& binder) {
    binder.Field("text", text);
    binder.Field("color", color);
    binder.Field("size", size);
}

}  // namespace platform
