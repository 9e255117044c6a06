// Where the tutorial's edge pointer stands for a target out of view: on the rim of the screen, turned toward it.
#pragma once

#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h"

struct EdgePointerPlacement {
    bool shown = false;
    platform::Vector2 position{};  // the pointer's centre, screen pixels from the lower left
    float angle = 0;               // degrees counter-clockwise from pointing right, in (-180, 180]

    bool operator==(const EdgePointerPlacement&) const = default;
};

// `target` is the target's screen point as the camera gives it (pixels, z the distance in front of the camera,
// negative behind it). A target in front of the camera and inside `view` is in view: no pointer. Otherwise the
// pointer sits where the line from the centre of `view` toward the target leaves `area` (the rectangle its
// centre is kept in), turned along that line. A target behind the camera projects mirrored through the centre,
// so its direction is turned back.
EdgePointerPlacement PlaceEdgePointer(platform::Vector3 target, const platform::Rect& view, const platform::Rect& area);

// Whether a pointer has moved enough to be worth redrawing: shown or hidden, half a pixel, half a degree.
bool EdgePointerMoved(const EdgePointerPlacement& from, const EdgePointerPlacement& to);
