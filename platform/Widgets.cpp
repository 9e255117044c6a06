// The image and slider widgets' scene settings and the slider's clamping.
#include "platform/Widgets.h"

#include <algorithm>

#include "platform/ComponentRegistry.h"

namespace platform {

void Image::BindFields(FieldBinder& binder) {
    binder.Field("sprite", sprite);
    binder.Field("color", color);
    binder.Field("raycastTarget", raycastTarget);
}

void Slider::SetValue(float value) {
    const float low = std::min(minValue, maxValue);
    const float high = std::max(minValue, maxValue);
    value_ = std::clamp(value, low, high);
}

void Slider::BindFields(FieldBinder& binder) {
    binder.Field("minValue", minValue);
    binder.Field("maxValue", maxValue);
    float value = value_;
    binder.Field("value", value);
    SetValue(value);
}

}  // namespace platform
