// UI widgets beyond text: an image showing a sprite, and a slider's fill value. Drawing comes with the UI renderer.
#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Math.h"

namespace platform {

class Image : public Component {
public:
    std::string sprite;  // "<atlas>/<sprite>" name of the picture; "" shows a plain rectangle
    Color color = Color::White();
    bool raycastTarget = true;

    void BindFields(FieldBinder& binder) override;
};

// A bar filled from minValue to maxValue; values are clamped into that range.
class Slider : public Component {
public:
    float minValue = 0;
    float maxValue = 1;

    float value() const { return value_; }
    void SetValue(float value);

    void BindFields(FieldBinder& binder) override;

private:
    float value_ = 0;
};

}  // namespace platform
