// The game's UI seen from outside, as the test surface reaches it: the element a script's tap presses and the dump
// of what is shown. Paths are below Main's "UIPanel/Canvas" ("Front/CommonTipsPanel/content/Btns/SureBtn").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Json.h"
#include "platform/core/Math.h"

namespace platform {
class Transform;
}

class UIProbe {
public:
    static constexpr const char* kCanvasPath = "UIPanel/Canvas";

    // The canvas below the scene's Main, or null.
    static platform::Transform* Canvas();
    // The centre in screen pixels of the element at `path`, when it is shown and on the screen; otherwise nullopt
    // with the reason in `why`.
    static std::optional<platform::Vector2> ElementCentre(std::string_view path, std::string* why);
    // {"screen": [w, h], "elements": [{"path", "rect": [x, y, w, h], "text" (null without a text), "sprite",
    //  "input"}, ...]} for every shown element below the canvas, depth first.
    static platform::Json Dump();
    // Dump() written to `file` (atomically for a regular file, through a symlink to its target, in place for a
    // device or FIFO); "" or the one-line error.
    [[nodiscard]] static std::string WriteDump(const std::string& file);
};
