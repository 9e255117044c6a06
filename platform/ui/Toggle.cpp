// Toggles and toggle groups.
#include "platform/ui/Toggle.h"

#include <algorithm>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Graphic.h"

namespace platform {

// ---- Toggle

void Toggle::BindFields(FieldBinder& binder) {
    Selectable::BindFields(binder);
    binder.Field("isOn", isOn_);
    binder.Ref("graphic", graphic);
    binder.Ref("group", boundGroup_);
}

void Toggle::Awake() {
    Selectable::Awake();
    if (boundGroup_ != nullptr) SetGroup(boundGroup_);
    UpdateGraphic();
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    UpdateGraphic();
}

void Toggle::OnDisable() { Selectable::OnDisable(); }

void Toggle::OnDestroy() { SetGroup(nullptr); }

void Toggle::LateUpdate() {
    Selectable::LateUpdate();
    UpdateGraphic();
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (group_ == group) return;
    if (group_ != nullptr) group_->Unregister(*this);
    group_ = group;
    UpdateGraphic();
    if (group_ == nullptr) return;
    group_->Register(*this);
    if (isOn_) group_->NotifyToggleOn(*this, true);
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
    if (isOn_ == on) return;
    // The last one on in a group without switch-off stays on.
    if (!on && group_ != nullptr && !group_->allowSwitchOff && isActiveAndEnabled()) {
        bool otherOn = false;
        for (const Toggle* t : group_->toggles()) otherOn = otherOn || (t != this && t->isOn_);
        if (!otherOn) return;
    }
    isOn_ = on;
    UpdateGraphic();
    if (on && group_ != nullptr) group_->NotifyToggleOn(*this, notify);
    if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::UpdateGraphic() {
    if (graphicWatch_.Check(graphic) != nullptr && !graphic->destroyed() && graphic->enabled() != isOn_) {
        graphic->SetEnabled(isOn_);
    }
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

// ---- ToggleGroup

void ToggleGroup::BindFields(FieldBinder& binder) { binder.Field("allowSwitchOff", allowSwitchOff); }

void ToggleGroup::Start() { EnsureValidState(); }

void ToggleGroup::OnDestroy() {
    for (Toggle* t : toggles_) t->group_ = nullptr;
    toggles_.clear();
}

void ToggleGroup::Register(Toggle& toggle) {
    if (std::find(toggles_.begin(), toggles_.end(), &toggle) == toggles_.end()) toggles_.push_back(&toggle);
}

void ToggleGroup::Unregister(Toggle& toggle) { std::erase(toggles_, &toggle); }

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool notify) {
    for (Toggle* t : toggles_) {
        if (t == &toggle || !t->isOn_) continue;
        t->isOn_ = false;
        t->UpdateGraphic();
        if (notify) t->onValueChanged.Invoke(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const { return ActiveToggle() != nullptr; }

Toggle* ToggleGroup::ActiveToggle() const {
    for (Toggle* t : toggles_) {
        if (t->isOn_ && t->isActiveAndEnabled()) return t;
    }
    return nullptr;
}

void ToggleGroup::EnsureValidState() {
    if (allowSwitchOff) return;
    Toggle* on = ActiveToggle();
    if (on != nullptr) {
        NotifyToggleOn(*on, true);  // more than one on: the first stays
        return;
    }
    for (Toggle* t : toggles_) {
        if (t->isActiveAndEnabled()) {
            t->SetIsOn(true);
            return;
        }
    }
}

}  // namespace platform
