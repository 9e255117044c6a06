// An on/off switch, and a group of them in which one is on.
#pragma once

#include <vector>

#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvents.h"

namespace platform {

class Graphic;
class ToggleGroup;

// A click flips it (inside a group that allows no switch-off, a click on the one that is on does nothing). The
// graphic (the check mark) is enabled while on.
class Toggle : public Selectable, public IPointerClickHandler {
public:
    Graphic* graphic = nullptr;
    UIEvent<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    ToggleGroup* group() const { return group_; }
    void SetGroup(ToggleGroup* group);

    void BindFields(FieldBinder& binder) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // Keeps the graphic's shown state with isOn when either was set by a plain write.
    void LateUpdate() override;
    void OnPointerClick(PointerEventData& event) override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void UpdateGraphic();

    FieldWatch<Graphic> graphicWatch_;
    bool isOn_ = false;
    ToggleGroup* group_ = nullptr;
    ToggleGroup* boundGroup_ = nullptr;  // from the scene, joined on Awake
};

// With allowSwitchOff false exactly one of its active toggles is on: turning one on turns the others off, and
// the first one is turned on when none is.
class ToggleGroup final : public Component {
public:
    bool allowSwitchOff = false;

    void BindFields(FieldBinder& binder) override;
    void Start() override;
    void OnDestroy() override;

    const std::vector<Toggle*>& toggles() const { return toggles_; }
    bool AnyTogglesOn() const;
    // The first active toggle that is on, or nullptr.
    Toggle* ActiveToggle() const;
    // Turns the first active toggle on when none is and switching off is not allowed.
    void EnsureValidState();

private:
    friend class Toggle;
    void Register(Toggle& toggle);
    void Unregister(Toggle& toggle);
    void NotifyToggleOn(Toggle& toggle, bool notify);

    std::vector<Toggle*> toggles_;
};

}  // namespace platform
