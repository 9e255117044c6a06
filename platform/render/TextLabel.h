// A text label placed in the 3D scene (gold values, switch prices); the renderer draws it facing the camera.
#pragma once

#include <string>

#include "platform/scene/Component.h"
#include "platform/core/Math.h"

namespace platform {

class TextLabel final : public Component {
public:
    std::string text;
    Color color = Color::White();
    float size = 1.0f;  // height of a line in world units, before the transform's scale

    void BindFields(FieldBinder& binder) override;
};

}  // namespace platform
