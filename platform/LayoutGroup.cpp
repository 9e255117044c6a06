// Layout groups and fitters (being filled in).
#include "platform/LayoutGroup.h"

#include "platform/ComponentRegistry.h"
#include "platform/RectTransform.h"

namespace platform {

void LayoutElement::BindFields(FieldBinder&) {}

namespace LayoutUtility {
float GetMinSize(const RectTransform&, int) { return 0; }
float GetPreferredSize(const RectTransform& rect, int axis) { return axis == 0 ? rect.size().x : rect.size().y; }
float GetFlexibleSize(const RectTransform&, int) { return 0; }
}  // namespace LayoutUtility

void HorizontalOrVerticalLayoutGroup::BindFields(FieldBinder&) {}
void HorizontalOrVerticalLayoutGroup::OnEnable() {}
void HorizontalOrVerticalLayoutGroup::OnDisable() {}
float HorizontalOrVerticalLayoutGroup::GetMinSize(int) const { return 0; }
float HorizontalOrVerticalLayoutGroup::GetPreferredSize(int) const { return 0; }
float HorizontalOrVerticalLayoutGroup::GetFlexibleSize(int) const { return 0; }
void HorizontalOrVerticalLayoutGroup::LayoutNow() {}
bool HorizontalOrVerticalLayoutGroup::LayoutIfChanged() { return false; }

void ContentSizeFitter::BindFields(FieldBinder&) {}
void ContentSizeFitter::OnEnable() {}
void ContentSizeFitter::OnDisable() {}
bool ContentSizeFitter::Fit() { return false; }

}  // namespace platform
