// UI rectangles on the screen and image hit testing.
#include "platform/RectTransform.h"

#include <algorithm>

#include "platform/ComponentRegistry.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"
#include "platform/Widgets.h"
#include "platform/World.h"

namespace platform {
namespace {

struct RectScreenBounds {
    Vector2 min;
    Vector2 max;
};

RectScreenBounds RectBoundsOf(const RectTransform& rect) {
    const Vector2 lo = rect.localMin();
    const Vector2 hi = lo + rect.sizeDelta;
    const Transform& t = rect.transform();
    const Vector3 corners[4] = {t.TransformPoint({lo.x, lo.y, 0}), t.TransformPoint({hi.x, lo.y, 0}),
                                t.TransformPoint({lo.x, hi.y, 0}), t.TransformPoint({hi.x, hi.y, 0})};
    RectScreenBounds b{{corners[0].x, corners[0].y}, {corners[0].x, corners[0].y}};
    for (const Vector3& c : corners) {
        b.min = {std::min(b.min.x, c.x), std::min(b.min.y, c.y)};
        b.max = {std::max(b.max.x, c.x), std::max(b.max.y, c.y)};
    }
    return b;
}

bool RectImageTakesHit(const Image& image, Vector2 screenPoint) {
    if (image.destroyed() || !image.isActiveAndEnabled() || !image.raycastTarget) return false;
    const RectTransform* rect = image.gameObject().GetComponent<RectTransform>();
    return rect != nullptr && rect->ContainsScreenPoint(screenPoint);
}

}  // namespace

void RectTransform::BindFields(FieldBinder& binder) {
    binder.Field("sizeDelta", sizeDelta);
    binder.Field("pivot", pivot);
}

Vector2 RectTransform::screenMin() const { return RectBoundsOf(*this).min; }
Vector2 RectTransform::screenMax() const { return RectBoundsOf(*this).max; }

bool RectTransform::ContainsScreenPoint(Vector2 screenPoint) const {
    const RectScreenBounds b = RectBoundsOf(*this);
    return screenPoint.x >= b.min.x && screenPoint.x <= b.max.x && screenPoint.y >= b.min.y &&
           screenPoint.y <= b.max.y;
}

bool RectTransform::ScreenPointToLocalPoint(Vector2 screenPoint, Vector2& localPoint) const {
    const Vector3 s = transform().lossyScale();
    // A zero scale on x or y cannot be inverted; localPoint is left untouched.
    if (s.x == 0.0f || s.y == 0.0f) return false;
    const Vector3 local = transform().InverseTransformPoint({screenPoint.x, screenPoint.y, transform().position().z});
    localPoint = {local.x, local.y};
    return true;
}

std::vector<Image*> RaycastImages(Vector2 screenPoint, const std::vector<const Image*>& ignore) {
    std::vector<Image*> hits;
    if (!World::HasCurrent()) return hits;
    for (Component* c : World::Current().components()) {
        auto* image = dynamic_cast<Image*>(c);
        if (image == nullptr || std::find(ignore.begin(), ignore.end(), image) != ignore.end()) continue;
        if (RectImageTakesHit(*image, screenPoint)) hits.push_back(image);
    }
    return hits;
}

bool AnyImageHit(Vector2 screenPoint, const std::vector<const Image*>& ignore) {
    if (!World::HasCurrent()) return false;
    for (Component* c : World::Current().components()) {
        auto* image = dynamic_cast<Image*>(c);
        if (image == nullptr || std::find(ignore.begin(), ignore.end(), image) != ignore.end()) continue;
        if (RectImageTakesHit(*image, screenPoint)) return true;
    }
    return false;
}

}  // namespace platform
