// Layout: sizes of layout sources, groups that stack their children, fitters that size to content.
#include "platform/ui/LayoutGroup.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIState.h"
#include "platform/ui/UISystem.h"
#include "platform/scene/World.h"

namespace platform {
namespace {

float LayoutAxis(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }

template <typename T>
T* LayoutFind(const GameObject& g) {
    for (std::size_t i = 1; i < g.componentCount(); ++i) {
        auto* c = dynamic_cast<T*>(&g.componentAt(i));
        if (c != nullptr && c->isActiveAndEnabled() && !c->destroyed()) return c;
    }
    return nullptr;
}

enum class LayoutSize { Min, Preferred, Flexible };

float LayoutSizeOf(const RectTransform& rect, int axis, LayoutSize kind) {
    const GameObject& g = rect.gameObject();
    float value = 0;
    bool source = false;
    if (const auto* group = LayoutFind<HorizontalOrVerticalLayoutGroup>(g)) {
        source = true;
        value = kind == LayoutSize::Min         ? group->GetMinSize(axis)
                : kind == LayoutSize::Preferred ? group->GetPreferredSize(axis)
                                                : group->GetFlexibleSize(axis);
    }
    if (const auto* text = LayoutFind<Text>(g); text != nullptr && kind == LayoutSize::Preferred) {
        source = true;
        value = std::max(value, axis == 0 ? text->preferredWidth() : text->preferredHeight());
    }
    if (const auto* element = LayoutFind<LayoutElement>(g)) {
        const float set = kind == LayoutSize::Min         ? (axis == 0 ? element->minWidth : element->minHeight)
                          : kind == LayoutSize::Preferred ? (axis == 0 ? element->preferredWidth : element->preferredHeight)
                                                          : (axis == 0 ? element->flexibleWidth : element->flexibleHeight);
        if (set >= 0) {
            value = set;
            source = true;
        }
    }
    if (!source && kind == LayoutSize::Preferred) return LayoutAxis(rect.size(), axis);
    return value;
}

}  // namespace

void LayoutElement::BindFields(FieldBinder& binder) {
    binder.Field("ignoreLayout", ignoreLayout);
    binder.Field("minWidth", minWidth);
    binder.Field("minHeight", minHeight);
    binder.Field("preferredWidth", preferredWidth);
    binder.Field("preferredHeight", preferredHeight);
    binder.Field("flexibleWidth", flexibleWidth);
    binder.Field("flexibleHeight", flexibleHeight);
}

namespace LayoutUtility {
float GetMinSize(const RectTransform& rect, int axis) { return LayoutSizeOf(rect, axis, LayoutSize::Min); }
float GetPreferredSize(const RectTransform& rect, int axis) {
    return std::max(LayoutSizeOf(rect, axis, LayoutSize::Preferred), LayoutSizeOf(rect, axis, LayoutSize::Min));
}
float GetFlexibleSize(const RectTransform& rect, int axis) { return LayoutSizeOf(rect, axis, LayoutSize::Flexible); }
}  // namespace LayoutUtility

// ---- groups

void HorizontalOrVerticalLayoutGroup::BindFields(FieldBinder& binder) {
    Vector4 pad{padding.left, padding.right, padding.top, padding.bottom};
    binder.Field("padding", pad);  // [left, right, top, bottom]
    padding = {pad.x, pad.y, pad.z, pad.w};
    binder.Field("spacing", spacing);
    binder.Enum("childAlignment", childAlignment);
    binder.Field("childControlWidth", childControlWidth);
    binder.Field("childControlHeight", childControlHeight);
    binder.Field("childForceExpandWidth", childForceExpandWidth);
    binder.Field("childForceExpandHeight", childForceExpandHeight);
    binder.Field("reverseArrangement", reverseArrangement);
}

void HorizontalOrVerticalLayoutGroup::OnEnable() { UISystem::Of(gameObject().world()).AddLayout(*this); }

void HorizontalOrVerticalLayoutGroup::OnDisable() {
    if (UISystem* system = UISystem::Current()) system->RemoveLayout(*this);
}

void HorizontalOrVerticalLayoutGroup::CollectChildren(std::vector<RectTransform*>& out) const {
    out.clear();
    const Transform& t = transform();
    for (int i = 0; i < t.childCount(); ++i) {
        const GameObject& child = t.GetChild(i)->gameObject();
        if (!child.activeSelf() || child.destroyed()) continue;
        auto* rect = child.GetComponent<RectTransform>();
        if (rect == nullptr) continue;
        if (const auto* element = LayoutFind<LayoutElement>(child); element != nullptr && element->ignoreLayout) continue;
        out.push_back(rect);
    }
    if (reverseArrangement) std::reverse(out.begin(), out.end());
}

void HorizontalOrVerticalLayoutGroup::ComputeSizes(int axis, float& min, float& preferred, float& flexible) const {
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool mainAxis = (axis == 1) == vertical_;
    const float pad = axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
    std::vector<RectTransform*>& children = children_;
    CollectChildren(children);
    min = 0;
    preferred = 0;
    flexible = 0;
    for (const RectTransform* child : children) {
        const float own = LayoutAxis(child->size(), axis);
        const float cMin = control ? LayoutUtility::GetMinSize(*child, axis) : own;
        const float cPref = control ? LayoutUtility::GetPreferredSize(*child, axis) : own;
        const float cFlex = control ? LayoutUtility::GetFlexibleSize(*child, axis) : 0;
        if (mainAxis) {
            min += cMin;
            preferred += cPref;
            flexible += cFlex;
        } else {
            min = std::max(min, cMin);
            preferred = std::max(preferred, cPref);
            flexible = std::max(flexible, cFlex);
        }
    }
    if (mainAxis && children.size() > 1) {
        const float gaps = spacing * static_cast<float>(children.size() - 1);
        min += gaps;
        preferred += gaps;
    }
    min += pad;
    preferred += pad;
}

float HorizontalOrVerticalLayoutGroup::GetMinSize(int axis) const {
    float min, preferred, flexible;
    ComputeSizes(axis, min, preferred, flexible);
    return min;
}

float HorizontalOrVerticalLayoutGroup::GetPreferredSize(int axis) const {
    float min, preferred, flexible;
    ComputeSizes(axis, min, preferred, flexible);
    return preferred;
}

float HorizontalOrVerticalLayoutGroup::GetFlexibleSize(int axis) const {
    float min, preferred, flexible;
    ComputeSizes(axis, min, preferred, flexible);
    return flexible;
}

bool HorizontalOrVerticalLayoutGroup::SetChildrenAlong(int axis) {
    const RectTransform* own = gameObject().GetComponent<RectTransform>();
    if (own == nullptr) return false;
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    const bool mainAxis = (axis == 1) == vertical_;
    const float padLow = axis == 0 ? padding.left : padding.top;  // from the start: the left, or the top
    const float padHigh = axis == 0 ? padding.right : padding.bottom;
    const float available = LayoutAxis(own->size(), axis) - padLow - padHigh;
    // How far along the free space the children sit: 0 at the start (left, top), 1 at the end.
    const int column = static_cast<int>(childAlignment) % 3;
    const int row = static_cast<int>(childAlignment) / 3;
    const float align = (axis == 0 ? column : row) * 0.5f;

    std::vector<RectTransform*>& children = children_;
    CollectChildren(children);
    sizes_.resize(children.size());
    float total = 0;
    float totalMin = 0;
    float flexibleTotal = 0;
    for (std::size_t i = 0; i < children.size(); ++i) {
        const RectTransform& child = *children[i];
        const float own = LayoutAxis(child.size(), axis);
        ChildSize s{own, own, 0};
        if (control) {
            s.min = LayoutUtility::GetMinSize(child, axis);
            s.size = LayoutUtility::GetPreferredSize(child, axis);
            s.flexible = std::max(LayoutUtility::GetFlexibleSize(child, axis), expand ? 1.0f : 0.0f);
        }
        sizes_[i] = s;
        total += s.size;
        totalMin += s.min;
        flexibleTotal += s.flexible;
    }
    const float gaps = mainAxis && children.size() > 1 ? spacing * static_cast<float>(children.size() - 1) : 0;
    total += gaps;
    totalMin += gaps;

    bool changed = false;
    float pos = padLow;
    if (mainAxis) {
        const float surplus = available - total;
        if (surplus > 0 && flexibleTotal > 0) {
            for (auto& s : sizes_) s.size += surplus * s.flexible / flexibleTotal;
        } else if (surplus > 0) {
            pos += surplus * align;
        } else if (surplus < 0 && total > totalMin) {
            // Short of room: controlled children give way from their preferred towards their min sizes.
            const float t = math::Clamp01((available - totalMin) / (total - totalMin));
            for (auto& s : sizes_) s.size = math::Lerp(s.min, s.size, t);
        }
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        RectTransform& child = *children[i];
        float size = sizes_[i].size;
        float at = pos;
        if (!mainAxis) {
            // Across, a controlled child fills the room (flexible) or takes its preferred size, never more room.
            if (control) {
                size = sizes_[i].flexible > 0 ? available : std::min(available, size);
                size = std::max(size, sizes_[i].min);
            }
            at = padLow + (available - size) * align;
        }
        // Children hang from the group's upper-left corner.
        if (!(child.anchorMin == Vector2{0, 1}) || !(child.anchorMax == Vector2{0, 1})) {
            child.SetAnchors({0, 1}, {0, 1});
            changed = true;
        }
        if (control) {
            float& delta = axis == 0 ? child.sizeDelta.x : child.sizeDelta.y;
            if (delta != size) {
                delta = size;
                changed = true;
            }
        }
        Vector2 anchored = child.anchoredPosition();
        const float pivot = axis == 0 ? child.pivot.x : child.pivot.y;
        const float target = axis == 0 ? at + pivot * size : -(at + (1 - pivot) * size);
        float& coordinate = axis == 0 ? anchored.x : anchored.y;
        if (coordinate != target) {
            coordinate = target;
            child.SetAnchoredPosition(anchored);
            changed = true;
        }
        if (mainAxis) pos += size + spacing;
    }
    return changed;
}

void HorizontalOrVerticalLayoutGroup::RefreshSources() const {
    const std::uint64_t version = gameObject().world().hierarchyVersion();
    if (version == sourcesVersion_) return;
    sourcesVersion_ = version;
    sources_.clear();
    const Transform& t = transform();
    for (int i = 0; i < t.childCount(); ++i) {
        const GameObject& child = t.GetChild(i)->gameObject();
        ChildSource s{&child, child.GetComponent<RectTransform>(), child.GetComponent<Text>(),
                      child.GetComponent<LayoutElement>(), child.GetComponent<HorizontalOrVerticalLayoutGroup>()};
        sources_.push_back(s);
    }
}

namespace {

struct LayoutDigest {
    std::uint64_t h = 1469598103934665603ull;
    void Add(std::uint64_t v) {
        h ^= v;
        h *= 1099511628211ull;
    }
    void Add(float v) { Add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(v))); }
    void Add(bool v) { Add(static_cast<std::uint64_t>(v ? 1 : 0)); }
};

}  // namespace

std::uint64_t HorizontalOrVerticalLayoutGroup::InputsSignature() const {
    LayoutDigest d;
    const RectTransform* own = gameObject().GetComponent<RectTransform>();
    d.Add(own != nullptr ? own->version() : 0);
    for (float v : {padding.left, padding.right, padding.top, padding.bottom, spacing}) d.Add(v);
    d.Add(static_cast<std::uint64_t>(childAlignment));
    for (bool b : {childControlWidth, childControlHeight, childForceExpandWidth, childForceExpandHeight,
                   reverseArrangement}) {
        d.Add(b);
    }
    if (const auto* fitter = gameObject().GetComponent<ContentSizeFitter>()) {
        d.Add(fitter->isActiveAndEnabled());
        d.Add(static_cast<std::uint64_t>(fitter->horizontalFit) * 4 + static_cast<std::uint64_t>(fitter->verticalFit));
    }
    RefreshSources();
    d.Add(static_cast<std::uint64_t>(sources_.size()));
    for (const ChildSource& s : sources_) {
        d.Add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(s.object)));
        d.Add(s.object->activeSelf());
        if (s.rect != nullptr) {
            d.Add(s.rect->version());
            d.Add(s.rect->anchorMin.x);
            d.Add(s.rect->anchorMin.y);
            d.Add(s.rect->anchorMax.x);
            d.Add(s.rect->anchorMax.y);
            d.Add(s.rect->pivot.x);
            d.Add(s.rect->pivot.y);
            const Vector2 anchored = s.rect->anchoredPosition();
            d.Add(anchored.x);
            d.Add(anchored.y);
        }
        if (s.text != nullptr) {
            d.Add(s.text->isActiveAndEnabled());
            d.Add(s.text->layoutVersion());
        }
        if (s.element != nullptr) {
            d.Add(s.element->isActiveAndEnabled());
            d.Add(s.element->ignoreLayout);
            for (float v : {s.element->minWidth, s.element->minHeight, s.element->preferredWidth,
                            s.element->preferredHeight, s.element->flexibleWidth, s.element->flexibleHeight}) {
                d.Add(v);
            }
        }
        if (s.group != nullptr) {
            d.Add(s.group->isActiveAndEnabled());
            d.Add(s.group->InputsSignature());
        }
    }
    return d.h;
}

bool HorizontalOrVerticalLayoutGroup::Layout() {
    ContentSizeFitter* fitter = LayoutFind<ContentSizeFitter>(gameObject());
    bool changed = false;
    // Widths first: the heights of wrapped texts follow from them.
    for (int axis = 0; axis < 2; ++axis) {
        if (fitter != nullptr) changed = fitter->FitAxis(axis) || changed;
        changed = SetChildrenAlong(axis) || changed;
    }
    return changed;
}

bool HorizontalOrVerticalLayoutGroup::LayoutIfChanged() {
    if (laidOut_) {
        const UIReadPass pass;  // nothing is written while the digest is taken
        if (InputsSignature() == signature_) return false;
    }
    const bool changed = Layout();
    // Taken after the layout, which changes some of its own inputs (the children it placed, a fitted size).
    const UIReadPass pass;
    signature_ = InputsSignature();
    laidOut_ = true;
    return changed;
}

// ---- ContentSizeFitter

void ContentSizeFitter::BindFields(FieldBinder& binder) {
    binder.Enum("horizontalFit", horizontalFit);
    binder.Enum("verticalFit", verticalFit);
}

void ContentSizeFitter::OnEnable() { UISystem::Of(gameObject().world()).AddLayout(*this); }

void ContentSizeFitter::OnDisable() {
    if (UISystem* system = UISystem::Current()) system->RemoveLayout(*this);
}

bool ContentSizeFitter::FitAxis(int axis) {
    const FitMode mode = axis == 0 ? horizontalFit : verticalFit;
    auto* rect = gameObject().GetComponent<RectTransform>();
    if (mode == FitMode::Unconstrained || rect == nullptr) return false;
    const float size =
        mode == FitMode::MinSize ? LayoutUtility::GetMinSize(*rect, axis) : LayoutUtility::GetPreferredSize(*rect, axis);
    if (LayoutAxis(rect->size(), axis) == size) return false;
    rect->SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical, size);
    return true;
}

bool ContentSizeFitter::Fit() {
    const bool width = FitAxis(0);
    const bool height = FitAxis(1);
    return width || height;
}

}  // namespace platform
