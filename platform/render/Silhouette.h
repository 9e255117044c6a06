// Marks a character the player must never lose: where something stands between the camera and its pieces (the
// mesh renderers on its object and below), the renderer draws those pieces over the occluder as a tinted shape.
#pragma once

#include "platform/scene/Component.h"
#include "platform/core/Math.h"

namespace platform {

class Silhouette final : public Component {
public:
    // The shape's tint; its alpha is how strongly it shows over what hides it.
    Color color{1.0f, 0.93f, 0.62f, 0.8f};

    // Scene field: "color".
    void BindFields(FieldBinder& binder) override;
};

}  // namespace platform
