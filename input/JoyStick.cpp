// The floating joystick: base and knob layout, and the pointer handling that raises press, hold and release.
#include "input/JoyStick.h"

#include <algorithm>
#include <cmath>

#include "framework/GameState.h"
#include "platform/scene/Camera.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/scene/Transform.h"
#include "platform/ui/UIRaycast.h"
#include "platform/ui/Image.h"

namespace {

// The rectangle of an image, made if the scene gave it none: the layout needs one.
platform::RectTransform& JoyStickRectOf(platform::Component& component) {
    if (auto* rect = component.gameObject().GetComponent<platform::RectTransform>()) return *rect;
    return component.gameObject().AddComponent<platform::RectTransform>();
}

platform::Image* JoyStickImageAt(const platform::Transform& from, std::string_view path) {
    platform::Transform* found = from.Find(path);
    return found != nullptr ? found->gameObject().GetComponent<platform::Image>() : nullptr;
}

}  // namespace

// ---- JoyStick

void JoyStick::BindFields(platform::FieldBinder& binder) {
    binder.Ref<platform::Camera>("uiCamera", uiCamera);
    binder.Field("OpenTouch", OpenTouch);
}

void JoyStick::Start() {
    rectTransform = &JoyStickRectOf(*this);
    BG = JoyStickImageAt(transform(), "BG");
    circle = BG != nullptr ? JoyStickImageAt(BG->transform(), "circle") : nullptr;

    FitToScreen();
    isinit = true;
}

// A third of the screen's width; again when the screen changed (a resized window) before the stick shows.
void JoyStick::FitToScreen() {
    if (fittedWidth_ == platform::Screen::width()) return;
    fittedWidth_ = platform::Screen::width();
    widthScale = static_cast<float>(platform::Screen::width() / 3);
    if (BG != nullptr) JoyStickRectOf(*BG).sizeDelta = {widthScale, widthScale};
    if (circle != nullptr) JoyStickRectOf(*circle).sizeDelta = {widthScale / 1.5f, widthScale / 1.5f};
}

void JoyStick::Show() {
    if (!isinit || BG == nullptr) return;
    FitToScreen();
    if (!BG->gameObject().activeSelf()) BG->gameObject().SetActive(true);
}

void JoyStick::Hide() {
    if (!isinit) return;
    IsTouch = false;
    if (BG != nullptr && BG->gameObject().activeSelf()) BG->gameObject().SetActive(false);
}

void JoyStick::SetPosition(platform::Vector3 mousePos) {
    if (!isinit || BG == nullptr) return;
    const float half = widthScale * 0.5f;

    platform::Vector2 local{mousePos.x, mousePos.y};
    if (rectTransform != nullptr) rectTransform->ScreenPointToLocalPoint({mousePos.x, mousePos.y}, local);
    BG->transform().SetLocalPosition({local.x - half, local.y - half, 0});

    if (circle == nullptr) return;
    const platform::Vector3 delta = platform::Input::mousePosition() - mousePos;
    const float length = std::max(0.0f, std::min(delta.Magnitude(), half));
    const platform::Vector3 offset = delta.Normalized() * length;
    const platform::Vector2 baseSize = JoyStickRectOf(*BG).sizeDelta;
    const platform::Vector2 knobSize = JoyStickRectOf(*circle).sizeDelta;
    circle->transform().SetLocalPosition({offset.x - knobSize.x * 0.5f + baseSize.x * 0.5f,
                                          offset.y - knobSize.y * 0.5f + baseSize.y * 0.5f, offset.z});
}

// ---- JoyStickInPutManager

JoyStickInfo JoyStickInPutManager::GetJoyStickInfo() const {
    JoyStickInfo info;
    const platform::Vector3 pointer = platform::Input::mousePosition();
    if (!IsTouch || (pointer - beginPos).SqrMagnitude() < 1e-10f || !OpenTouch) return info;
    const float half = widthScale * 0.5f;
    const platform::Vector3 v = DragToGround({pointer.x - beginPos.x, pointer.y - beginPos.y}, ViewYaw());
    const float distance = std::clamp(v.Magnitude(), 0.0f, half);
    info.dir = v.Normalized();
    info.disProp = half > 0 ? distance / half : 0;
    return info;
}

float JoyStickInPutManager::ViewYaw() {
    const platform::GameObject* object = platform::GameObject::Find("Main Camera");
    if (object == nullptr || object->GetComponent<platform::Camera>() == nullptr) return kViewYaw;
    // From the view direction rather than Euler angles: a pitched camera has one yaw however it is written.
    platform::Vector3 look = object->transform().forward();
    if (look.x * look.x + look.z * look.z < 1e-6f) look = object->transform().up();  // looking straight down
    if (look.x * look.x + look.z * look.z < 1e-6f) return kViewYaw;
    // Kept to a thousandth of a degree in 0..360, so that a camera set to 180 is taken at exactly 180.
    float yaw = std::round(std::atan2(look.x, look.z) * (180.0f / 3.14159265358979f) * 1000.0f) / 1000.0f;
    if (yaw < 0) yaw += 360.0f;
    return yaw;
}

// The drag turns by (yaw - 180) about y; at 180 the sine is exactly 0 and the cosine exactly 1, so that view keeps
// the plain mapping bit for bit.
platform::Vector3 JoyStickInPutManager::DragToGround(platform::Vector2 drag, float viewYaw) {
    const double turn = (static_cast<double>(viewYaw) - kViewYaw) * (3.14159265358979323846 / 180.0);
    const float c = static_cast<float>(std::cos(turn));
    const float s = static_cast<float>(std::sin(turn));
    return {drag.x * c + drag.y * s, 0, drag.y * c - drag.x * s};
}

platform::Vector2 JoyStickInPutManager::GroundToDrag(platform::Vector3 dir, float viewYaw) {
    const double turn = (static_cast<double>(viewYaw) - kViewYaw) * (3.14159265358979323846 / 180.0);
    const float c = static_cast<float>(std::cos(turn));
    const float s = static_cast<float>(std::sin(turn));
    return {dir.x * c - dir.z * s, dir.z * c + dir.x * s};
}

bool JoyStickInPutManager::IsPointerOverUIObject(platform::Vector2 screenPosition) {
    // The joystick's own images lie over the whole play area when shown; they never count as UI under the finger.
    return platform::IsPointerOverUI(screenPosition, nullptr, [](const platform::Graphic& graphic) {
        return graphic.gameObject().GetComponentInParent<JoyStick>() == nullptr;
    });
}

void JoyStickInPutManager::Update() {
    if (GameStateHolder::instance().gameState != GameState::Play) {
        if (IsTouch) MouseButtonUpEvent.Fire();
        Hide();
        return;
    }
    const platform::Vector3 pointer = platform::Input::mousePosition();
    if (platform::Input::GetMouseButtonDown(0) && !IsPointerOverUIObject({pointer.x, pointer.y})) {
        IsTouch = true;
        beginPos = pointer;
        MouseButtonDownEvent.Fire();
    }
    if (IsTouch && OpenTouch) {
        Show();
        SetPosition(beginPos);
        MouseButtonEvent.Fire(GetJoyStickInfo());
    } else {
        Hide();
    }
    if (platform::Input::GetMouseButtonUp(0)) {
        IsTouch = false;
        MouseButtonUpEvent.Fire();
    }
}

void JoyStickInPutManager::OnDestroy() { IsTouch = false; }

void JoyStickInPutManager::ResetShared() {
    IsTouch = false;
    widthScale = 0.0f;
    MouseButtonDownEvent.Clear();
    MouseButtonEvent.Clear();
    MouseButtonUpEvent.Clear();
}
