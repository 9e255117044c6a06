// Automatic layout for lists: a vertical (or horizontal) layout group places its active children one after the
// other; a content size fitter sizes its rectangle to the preferred size of what it holds; a layout element
// overrides a child's sizes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/Text.h"

namespace platform {

class RectTransform;

// Inner margins in local units.
struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

// Values below 0 leave the size to the child's content.
class LayoutElement final : public Component {
public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;

    void BindFields(FieldBinder& binder) override;
};

// Sizes of a rectangle as layout sees them: the largest of its layout sources (layout group, text, layout
// element overrides); a rectangle without any uses its current size as preferred size.
namespace LayoutUtility {
float GetMinSize(const RectTransform& rect, int axis);        // axis 0 = width, 1 = height
float GetPreferredSize(const RectTransform& rect, int axis);
float GetFlexibleSize(const RectTransform& rect, int axis);
}  // namespace LayoutUtility

// The UI step lays groups out, parents before children, in the frames in which one of their inputs changed: their
// rectangle and settings, their children's activity, rectangles, texts, layout elements and nested groups.
class HorizontalOrVerticalLayoutGroup : public Component {
public:
    Padding padding;
    float spacing = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = false;   // the group sets its children's widths
    bool childControlHeight = false;
    bool childForceExpandWidth = true;  // controlled children share the free space
    bool childForceExpandHeight = true;
    bool reverseArrangement = false;

    void BindFields(FieldBinder& binder) override;
    void OnEnable() override;
    void OnDisable() override;

    // Sizes of the whole group along an axis, from its children and padding.
    float GetMinSize(int axis) const;
    float GetPreferredSize(int axis) const;
    float GetFlexibleSize(int axis) const;

    // Lays out if an input changed since the last layout; true if anything moved or changed size. Values already in
    // place are not written again.
    bool LayoutIfChanged();
    // A digest of everything the layout reads.
    std::uint64_t InputsSignature() const;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}

private:
    // The children that are laid out, in sibling order (reverseArrangement flips it).
    void CollectChildren(std::vector<RectTransform*>& out) const;
    void ComputeSizes(int axis, float& min, float& preferred, float& flexible) const;
    bool SetChildrenAlong(int axis);
    bool Layout();

    struct ChildSize {
        float size;
        float min;
        float flexible;
    };
    // What a child brings to the layout, looked up again when the hierarchy or components change.
    struct ChildSource {
        const GameObject* object;
        RectTransform* rect;
        const Text* text;
        const LayoutElement* element;
        const HorizontalOrVerticalLayoutGroup* group;
    };
    void RefreshSources() const;

    bool vertical_;
    mutable std::vector<ChildSource> sources_;
    mutable std::uint64_t sourcesVersion_ = ~std::uint64_t{0};
    std::uint64_t signature_ = 0;
    bool laidOut_ = false;
    // Scratch, reused: no allocation once the list has had its size.
    mutable std::vector<RectTransform*> children_;
    std::vector<ChildSize> sizes_;
};

class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

// Sets its rectangle's size along each axis to the min or preferred size of its content.
class ContentSizeFitter final : public Component {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void BindFields(FieldBinder& binder) override;
    void OnEnable() override;
    void OnDisable() override;

    // Applies the fit now; true if the size changed.
    bool Fit();
    bool FitAxis(int axis);  // 0 = width, 1 = height
};

}  // namespace platform
