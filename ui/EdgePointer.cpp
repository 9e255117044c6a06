// The edge pointer's placement: a ray from the middle of the view to the rim of the pointer's area.
#include "ui/EdgePointer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// How far along `d` from `origin` the ray leaves [lo, hi] on one axis; infinite when it runs parallel.
float EdgePointerExit(float origin, float d, float lo, float hi) {
    if (d > 0) return (hi - origin) / d;
    if (d < 0) return (lo - origin) / d;
    return std::numeric_limits<float>::infinity();
}

}  // namespace

EdgePointerPlacement PlaceEdgePointer(platform::Vector3 target, const platform::Rect& view, const platform::Rect& area) {
    const platform::Vector2 point{target.x, target.y};
    const bool inFront = target.z > 0;
    if (inFront && view.Contains(point)) return {};

    const platform::Vector2 origin = view.center();
    platform::Vector2 d = point - origin;
    if (!inFront) d = -d;
    // Straight behind (or on the centre): the way back is down the screen, toward the player's back.
    if (d.SqrMagnitude() < 1e-6f) d = {0, -1};

    const float t = std::min(EdgePointerExit(origin.x, d.x, area.min.x, area.max.x),
                             EdgePointerExit(origin.y, d.y, area.min.y, area.max.y));
    platform::Vector2 at = origin + d * std::max(t, 0.0f);
    // An area that does not hold the view's centre (a tiny screen) still keeps the pointer inside it.
    at.x = std::clamp(at.x, area.min.x, std::max(area.min.x, area.max.x));
    at.y = std::clamp(at.y, area.min.y, std::max(area.min.y, area.max.y));

    EdgePointerPlacement placement;
    placement.shown = true;
    placement.position = at;
    placement.angle = std::atan2(d.y, d.x) * platform::math::kRad2Deg;
    if (placement.angle <= -180.0f) placement.angle += 360.0f;  // straight left is 180, whatever zero's sign
    return placement;
}

bool EdgePointerMoved(const EdgePointerPlacement& from, const EdgePointerPlacement& to) {
    if (from.shown != to.shown) return true;
    if (!to.shown) return false;
    if (platform::Vector2::Distance(from.position, to.position) > 0.5f) return true;
    float turn = std::fmod(std::fabs(from.angle - to.angle), 360.0f);
    if (turn > 180.0f) turn = 360.0f - turn;
    return turn > 0.5f;
}
