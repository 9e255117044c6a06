// UI rectangles: anchors against the parent's rectangle, cached until an input changes, and their screen bounds.
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/UIRaycast.h"
#include "platform/ui/UIState.h"
#include "platform/ui/Image.h"
#include "platform/scene/World.h"

namespace platform {
namespace {

constexpr Vector2 RectScale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }

bool SameMatrix(const Matrix3x4& a, const Matrix3x4& b) {
    return a.c0 == b.c0 && a.c1 == b.c1 && a.c2 == b.c2 && a.t == b.t;
}

// The first live RectTransform of an object.
RectTransform* LiveRectOf(const GameObject& object) {
    for (std::size_t i = 1; i < object.componentCount(); ++i) {
        auto* rect = dynamic_cast<RectTransform*>(&object.componentAt(i));
        if (rect != nullptr && !rect->destroyed()) return rect;
    }
    return nullptr;
}

}  // namespace

void RectTransform::BindFields(FieldBinder& binder) {
    binder.Field("sizeDelta", sizeDelta);
    binder.Field("pivot", pivot);
    binder.Field("anchorMin", anchorMin);
    binder.Field("anchorMax", anchorMax);
    // Placed at the first layout, once the parent's rectangle is known.
    const float unset = std::numeric_limits<float>::quiet_NaN();
    Vector2 anchored{unset, unset};
    binder.Field("anchoredPosition", anchored);
    if (!std::isnan(anchored.x) && !std::isnan(anchored.y)) {
        pendingAnchored_ = anchored;
        hasPendingAnchored_ = true;
    }
}

void RectTransform::OnDestroy() {
    // Children resolve their parent rectangle again rather than keep this one.
    for (int i = 0; i < transform().childCount(); ++i) {
        const GameObject& child = transform().GetChild(i)->gameObject();
        for (std::size_t c = 1; c < child.componentCount(); ++c) {
            if (auto* rect = dynamic_cast<RectTransform*>(&child.componentAt(c))) {
                rect->layout_.parentTransform = nullptr;
                rect->layout_.parentRect = nullptr;
            }
        }
    }
}

void RectTransform::ResolveParent() const {
    const Transform* parent = transform().parent();
    const std::size_t count = parent != nullptr ? parent->gameObject().componentCount() : 0;
    if (parent == layout_.parentTransform && count == layout_.parentComponents &&
        (layout_.parentRect == nullptr || !layout_.parentRect->destroyed())) {
        return;
    }
    RectTransform* rect = parent != nullptr ? LiveRectOf(parent->gameObject()) : nullptr;
    if (parent != layout_.parentTransform) layout_.valid = false;  // a new parent: keep the local position as is
    layout_.parentTransform = parent;
    layout_.parentComponents = count;
    layout_.parentRect = rect;
}

Vector2 RectTransform::AnchorReference(const Rect& parent) const {
    const Vector2 lo = parent.min + RectScale(anchorMin, parent.size());
    const Vector2 hi = parent.min + RectScale(anchorMax, parent.size());
    return {math::Lerp(lo.x, hi.x, pivot.x), math::Lerp(lo.y, hi.y, pivot.y)};
}

void RectTransform::Resolve() const {
    const std::uint64_t pass = CurrentUIState().readPass;
    if (pass != 0 && layout_.valid && layout_.checkedInPass == pass) return;
    layout_.checkedInPass = pass;
    ResolveParent();
    Rect parent{};
    std::uint64_t parentVersion = 0;
    if (layout_.parentRect != nullptr) {
        parent = layout_.parentRect->rect();
        parentVersion = layout_.parentRect->version_;
    }
    if (layout_.valid && !hasPendingAnchored_ && parentVersion == layout_.parentVersion &&
        sizeDelta == layout_.sizeDelta && pivot == layout_.pivot && anchorMin == layout_.anchorMin &&
        anchorMax == layout_.anchorMax) {
        return;
    }
    const Vector2 size = sizeDelta + RectScale(anchorMax - anchorMin, parent.size());
    const Vector2 lo = -RectScale(pivot, size);
    const Rect local{lo, lo + size};
    const Vector2 ref = AnchorReference(parent);

    Transform& t = transform();
    if (hasPendingAnchored_) {
        const Vector3 p = t.localPosition();
        t.SetLocalPosition({ref.x + pendingAnchored_.x, ref.y + pendingAnchored_.y, p.z});
        hasPendingAnchored_ = false;
    } else if (layout_.valid && ref != layout_.anchorRef) {
        // The anchors moved (the parent changed size, or the anchors or pivot changed): follow them.
        const Vector3 p = t.localPosition();
        t.SetLocalPosition({p.x + ref.x - layout_.anchorRef.x, p.y + ref.y - layout_.anchorRef.y, p.z});
    }
    if (!layout_.valid || !(local == layout_.local)) ++version_;
    layout_.local = local;
    layout_.anchorRef = ref;
    layout_.parent = parent;
    layout_.parentVersion = parentVersion;
    layout_.sizeDelta = sizeDelta;
    layout_.pivot = pivot;
    layout_.anchorMin = anchorMin;
    layout_.anchorMax = anchorMax;
    layout_.valid = true;
}

Rect RectTransform::rect() const {
    Resolve();
    return layout_.local;
}

std::uint64_t RectTransform::version() const {
    Resolve();
    return version_;
}

RectTransform* RectTransform::parentRect() const {
    ResolveParent();
    return layout_.parentRect;
}

Vector2 RectTransform::anchoredPosition() const {
    Resolve();
    const Vector3 p = transform().localPosition();
    return Vector2{p.x, p.y} - layout_.anchorRef;
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
    Resolve();
    const Vector3 p = transform().localPosition();
    const Vector2 target = layout_.anchorRef + position;
    if (p.x != target.x || p.y != target.y) transform().SetLocalPosition({target.x, target.y, p.z});
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    Resolve();
    const Vector2 parentSize = layout_.parent.size();
    if (axis == Axis::Horizontal) {
        sizeDelta.x = size - (anchorMax.x - anchorMin.x) * parentSize.x;
    } else {
        sizeDelta.y = size - (anchorMax.y - anchorMin.y) * parentSize.y;
    }
}

void RectTransform::Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    SetAnchoredPosition({0, 0});
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
    const Rect r = rect();
    const Matrix3x4& m = transform().localToWorldMatrix();
    corners[0] = m.MultiplyPoint({r.min.x, r.min.y, 0});
    corners[1] = m.MultiplyPoint({r.min.x, r.max.y, 0});
    corners[2] = m.MultiplyPoint({r.max.x, r.max.y, 0});
    corners[3] = m.MultiplyPoint({r.max.x, r.min.y, 0});
}

Rect RectTransform::screenRect() const {
    Resolve();
    const std::uint64_t pass = CurrentUIState().readPass;
    if (pass != 0 && screen_.valid && screen_.checkedInPass == pass) return screen_.screen;
    const Matrix3x4& m = transform().localToWorldMatrix();
    if (screen_.valid && screen_.version == version_ && SameMatrix(screen_.world, m)) {
        screen_.checkedInPass = pass;
        return screen_.screen;
    }
    Vector3 corners[4];
    GetWorldCorners(corners);
    Rect b{{corners[0].x, corners[0].y}, {corners[0].x, corners[0].y}};
    for (const Vector3& c : corners) {
        b.min = {std::min(b.min.x, c.x), std::min(b.min.y, c.y)};
        b.max = {std::max(b.max.x, c.x), std::max(b.max.y, c.y)};
    }
    screen_ = {m, version_, b, true, pass};
    return b;
}

bool RectTransform::ContainsScreenPoint(Vector2 screenPoint) const { return screenRect().Contains(screenPoint); }

bool RectTransform::ScreenPointToLocalPoint(Vector2 screenPoint, Vector2& localPoint) const {
    const Vector3 s = transform().lossyScale();
    if (s.x == 0.0f || s.y == 0.0f) return false;
    const Vector3 local = transform().InverseTransformPoint({screenPoint.x, screenPoint.y, transform().position().z});
    localPoint = {local.x, local.y};
    return true;
}

std::vector<Image*> RaycastImages(Vector2 screenPoint, const std::vector<const Image*>& ignore) {
    std::vector<Graphic*> hits;
    RaycastAll(screenPoint, hits);
    std::vector<Image*> images;
    for (Graphic* g : hits) {
        auto* image = dynamic_cast<Image*>(g);
        if (image != nullptr && std::find(ignore.begin(), ignore.end(), image) == ignore.end()) images.push_back(image);
    }
    return images;
}

bool AnyImageHit(Vector2 screenPoint, const std::vector<const Image*>& ignore) {
    return !RaycastImages(screenPoint, ignore).empty();
}

}  // namespace platform
