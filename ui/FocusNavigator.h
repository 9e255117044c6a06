// Moving a highlight between a panel's controls and pressing the one it is on, without a pointer: the keyboard
// and a controller drive it through the same commands, so a pad only has to map its buttons to them.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/scene/Object.h"

namespace platform {
class Transform;
}

enum class FocusCommand {
    Next,      // Tab, or a pad's shoulder
    Previous,
    Up,        // arrows, a pad's stick or cross
    Down,
    Left,      // adjusts the control under the focus (a volume, a choice)
    Right,
    Submit,    // Enter, a pad's A
    Back,      // Escape, a pad's B: the panel's own business
};

// The command of the keys pressed in this frame (Tab, arrows, Enter, Escape), the first in that order; none
// when no such key went down.
std::optional<FocusCommand> FocusCommandFromKeys();

// One control the focus can rest on.
struct FocusItem {
    platform::Ref<platform::Transform> node;
    std::function<void()> press;            // Submit
    std::function<void(int step)> adjust;  // Left (-1) and Right (+1); empty when the control has no value
};

class FocusNavigator {
public:
    // The frame is drawn around the focused control: kMargin beyond its edges, kThickness wide.
    static constexpr float kMargin = 10;
    static constexpr float kThickness = 8;
    static constexpr const char* kFrameName = "FocusFrame";

    FocusNavigator() = default;
    FocusNavigator(const FocusNavigator&) = delete;
    FocusNavigator& operator=(const FocusNavigator&) = delete;

    // The controls in the order Tab walks them; the focus goes to the first one that is shown.
    void SetItems(std::vector<FocusItem> items);
    // Up/Previous and Down/Next step through the shown controls (wrapping), Left/Right adjust, Submit presses.
    // False when the command means nothing here (Back, or no control shown).
    bool Apply(FocusCommand command);
    // Puts the focus (and its frame) on the item at `index`, or the next shown one after it.
    void Focus(int index);
    // The frame follows the control again (after the panel was shown or a control hidden).
    void Refresh();
    void Hide();

    int focused() const { return focused_; }
    platform::Transform* focusedNode() const;

private:
    bool Shown(int index) const;
    void Step(int direction);
    // The frame, made on first use under the focused control, so it moves, scales and hides with it (and goes
    // with the panel).
    void PlaceFrame(platform::Transform& target);

    std::vector<FocusItem> items_;
    int focused_ = -1;
    platform::Ref<platform::Transform> frame_;
};
