// The UI layers panels are stacked on. Each value's name is also the name of its node below the canvas.
#pragma once

#include <cstdint>
#include <string_view>

enum class UIPanelLayer : std::int32_t { Front = 0, Middle_0 = 1, Middle_1 = 2, Middle_2 = 3, Later = 4 };

inline constexpr UIPanelLayer kUIPanelLayers[] = {UIPanelLayer::Front, UIPanelLayer::Middle_0, UIPanelLayer::Middle_1,
                                                  UIPanelLayer::Middle_2, UIPanelLayer::Later};

// "Front", "Middle_0", ...; "" for a value outside the enumeration.
constexpr const char* EnumName(UIPanelLayer layer) {
    switch (layer) {
        case UIPanelLayer::Front: return "Front";
        case UIPanelLayer::Middle_0: return "Middle_0";
        case UIPanelLayer::Middle_1: return "Middle_1";
        case UIPanelLayer::Middle_2: return "Middle_2";
        case UIPanelLayer::Later: return "Later";
    }
    return "";
}
