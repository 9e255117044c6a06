// The shown UI as data, for tools that write it out (--dump-ui) and for tests that find elements by path.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/RectTransform.h"

namespace platform {

class GameObject;

struct UIElementInfo {
    std::string path;     // below the root: "UIPanel/Canvas/Front/Shop/Buy"
    Rect screenRect;      // pixels, origin at the lower left
    bool hasText = false;
    std::string text;     // the Text's string when hasText
    std::string sprite;   // the Image's sprite name, "" when none
    bool takesInput = false;  // a raycast target that passes its canvas groups, and no non-interactable widget
                              // (button, toggle) on it or above it
};

// Every object with a RectTransform below root (root itself left out) that is active in the hierarchy, depth
// first in sibling order, with the layout brought up to date first.
std::vector<UIElementInfo> DumpUI(const GameObject& root);

}  // namespace platform
