// A UI rectangle beside an object's Transform: anchors, pivot and size; its rectangle on the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/core/Math.h"
#include "platform/scene/Transform.h"

namespace platform {

class Image;

// An axis-aligned rectangle; edges count as inside.
struct Rect {
    Vector2 min{0, 0};
    Vector2 max{0, 0};

    constexpr Rect() = default;
    constexpr Rect(Vector2 min_, Vector2 max_) : min(min_), max(max_) {}
    constexpr bool operator==(const Rect&) const = default;

    constexpr float width() const { return max.x - min.x; }
    constexpr float height() const { return max.y - min.y; }
    constexpr Vector2 size() const { return max - min; }
    constexpr Vector2 center() const { return (min + max) * 0.5f; }
    constexpr bool Contains(Vector2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    // The overlap; an empty result has max < min on some axis.
    constexpr Rect Intersect(const Rect& o) const {
        return {{min.x > o.min.x ? min.x : o.min.x, min.y > o.min.y ? min.y : o.min.y},
                {max.x < o.max.x ? max.x : o.max.x, max.y < o.max.y ? max.y : o.max.y}};
    }
};

// The UI is a screen overlay: world x and y of UI objects are screen pixels (origin at the lower left), and a
// canvas root scaled from the reference size carries that scale down to its children.
//
// Placement: the Transform's local position is where the pivot sits in the parent's local space (measured from
// the parent's pivot), as for any object. Anchors are fractions of the parent's rectangle; the rectangle's size
// is sizeDelta plus the anchors' span of the parent (equal anchors: size is sizeDelta). anchoredPosition is the
// pivot's offset from the anchors' reference point (the point between anchorMin and anchorMax at the pivot's
// fractions); when the parent's rectangle changes, the local position moves with the anchors so that
// anchoredPosition stays. The defaults (pivot and anchors at the lower-left corner) keep objects that only set
// a size and a position where their Transform puts them.
//
// Everything is computed on demand and cached; the cache is checked against its inputs (the public fields, the
// parent's rectangle, the world matrix), so plain field writes need no call to take effect.
class RectTransform final : public Component {
public:
    Vector2 sizeDelta{100, 100};  // size beyond the anchors' span, in local units
    Vector2 pivot{0, 0};          // fractions of the size; (0, 0) is the lower-left corner
    Vector2 anchorMin{0, 0};      // fractions of the parent's rectangle
    Vector2 anchorMax{0, 0};

    enum class Axis { Horizontal, Vertical };

    void BindFields(FieldBinder& binder) override;
    void OnDestroy() override;

    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(Vector2 position);
    void SetAnchors(Vector2 min, Vector2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    // Sets sizeDelta so the size along that axis is `size` with the current anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Moves and sizes the rectangle to cover its parent (anchors 0..1, no offsets).
    void Stretch();

    // The rectangle in local units relative to the pivot.
    Rect rect() const;
    Vector2 size() const { return rect().size(); }
    // Corners in world space: lower left, upper left, upper right, lower right.
    void GetWorldCorners(Vector3 corners[4]) const;
    // Axis-aligned bounds of the transformed corners, in screen pixels.
    Rect screenRect() const;
    bool ContainsScreenPoint(Vector2 screenPoint) const;

    // A screen point in this rectangle's local space (relative to its pivot); false when the rectangle has no
    // area on the screen.
    bool ScreenPointToLocalPoint(Vector2 screenPoint, Vector2& localPoint) const;

    // The RectTransform of the parent object, or nullptr.
    RectTransform* parentRect() const;
    // Changes whenever the local rectangle (size or pivot) changes; children and layouts compare it.
    std::uint64_t version() const;

private:
    // Brings the local rectangle and the anchors' reference point up to date (parents first).
    void Resolve() const;
    void ResolveParent() const;
    Vector2 AnchorReference(const Rect& parent) const;

    struct Layout {
        const Transform* parentTransform = nullptr;
        RectTransform* parentRect = nullptr;
        std::size_t parentComponents = 0;
        std::uint64_t parentVersion = 0;
        Vector2 sizeDelta{}, pivot{}, anchorMin{}, anchorMax{};
        Rect parent{};
        Rect local{};
        Vector2 anchorRef{};
        bool valid = false;
        std::uint64_t checkedInPass = 0;
    };
    struct ScreenCache {
        Matrix3x4 world{};
        std::uint64_t version = 0;
        Rect screen{};
        bool valid = false;
        std::uint64_t checkedInPass = 0;
    };
    mutable Layout layout_;
    mutable ScreenCache screen_;
    mutable std::uint64_t version_ = 1;
    mutable bool hasPendingAnchored_ = false;
    mutable Vector2 pendingAnchored_{};
};

// Images that take hits at the point (see IsPointerOverUI in UIRaycast.h), topmost first; `ignore` lists images
// that do not count.
std::vector<Image*> RaycastImages(Vector2 screenPoint, const std::vector<const Image*>& ignore = {});
bool AnyImageHit(Vector2 screenPoint, const std::vector<const Image*>& ignore = {});

}  // namespace platform
