// Press, drag and release of the primary pointer for a wanted walking direction.
#include "autoplay/JoystickHand.h"

#include <cmath>

#include "input/JoyStick.h"
#include "platform/scene/Input.h"
#include "platform/ui/RectTransform.h"

platform::Vector2 JoystickHand::PressPoint() {
    const float w = static_cast<float>(platform::Screen::width());
    const float h = static_cast<float>(platform::Screen::height());
    // The middle of the play area first, then lower and higher: the panels keep to the screen's edges.
    constexpr float kRows[] = {0.5f, 0.4f, 0.6f, 0.3f, 0.7f};
    for (float row : kRows) {
        const platform::Vector2 point{w * 0.5f, h * row};
        if (platform::RaycastImages(point).empty()) return point;
    }
    return {w * 0.5f, h * 0.5f};
}

void JoystickHand::Steer(platform::Vector3 worldDir) {
    worldDir.y = 0;
    const float length = worldDir.Magnitude();
    if (!down_) {
        // Where the press really landed: the centre the joystick takes.
        origin_ = finger_.Down(PressPoint());
        last_ = origin_;
        down_ = true;
        return;
    }
    if (length < 1e-5f) {
        last_ = finger_.Move(origin_);
        return;
    }
    // The player walks opposite to the joystick's ground direction, which is the drag turned with the view.
    const float scale = kDragPixels / length;
    const platform::Vector2 drag = JoyStickInPutManager::GroundToDrag(worldDir * -1.0f, JoyStickInPutManager::ViewYaw());
    last_ = finger_.Move({origin_.x + drag.x * scale, origin_.y + drag.y * scale});
}

bool JoystickHand::Disturbed() const {
    if (!down_) return false;
    const platform::Vector3 pointer = platform::Input::mousePosition();
    return std::fabs(pointer.x - last_.x) > 1e-3f || std::fabs(pointer.y - last_.y) > 1e-3f ||
           !platform::Input::GetMouseButton(0);
}

void JoystickHand::Release() {
    if (!down_) return;
    finger_.Up();
    down_ = false;
}
