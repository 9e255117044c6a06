// The vertical text gradient.
#include "ui/Font_Manager.h"

#include <algorithm>

#include "platform/scene/ComponentRegistry.h"

void Font_Manager::BindFields(platform::FieldBinder& binder) {
    platform::Color top = topColor.ToColor();
    platform::Color bottom = bottomColor.ToColor();
    binder.Field("topColor", top);
    binder.Field("bottomColor", bottom);
    binder.Field("center", center);
    topColor = Color32::FromColor(top);
    bottomColor = Color32::FromColor(bottom);
}

Color32 Font_Manager::CenterColor(Color32 bc, Color32 tc, float time) const {
    if (center == 0) return bc;
    if (center == 1) return tc;
    const Color32 middle = Color32::Lerp(bc, tc, 0.5f);
    if (time < center) return Color32::Lerp(bc, middle, time / center);
    return Color32::Lerp(middle, tc, (time - center) / (1 - center));
}

void Font_Manager::ModifyMesh(std::vector<platform::UIVertex>& vertices, const platform::Graphic&) {
    if (vertices.empty()) return;
    const auto [low, high] = std::minmax_element(
        vertices.begin(), vertices.end(),
        [](const platform::UIVertex& a, const platform::UIVertex& b) { return a.position.y < b.position.y; });
    const float lowest = low->position.y;
    const float height = high->position.y - lowest;
    for (platform::UIVertex& v : vertices) {
        // A text of no height (spaces only) is all bottom.
        const float t = height > 0 ? (v.position.y - lowest) / height : 0.0f;
        v.color = CenterColor(bottomColor, topColor, t).ToColor();
    }
}
