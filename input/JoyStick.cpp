// The floating joystick: base and knob layout, and the pointer handling that raises press, hold and release.
#include "input/JoyStick.h"

#include <algorithm>

#include "framework/GameState.h"
#include "platform/Camera.h"
#include "platform/ComponentRegistry.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/RectTransform.h"
#include "platform/Transform.h"
#include "platform/UIRaycast.h"
#include "platform/Widgets.h"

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

    widthScale = static_cast<float>(platform::Screen::width() / 3);
    if (BG != nullptr) JoyStickRectOf(*BG).sizeDelta = {widthScale, widthScale};
    if (circle != nullptr) JoyStickRectOf(*circle).sizeDelta = {widthScale / 1.5f, widthScale / 1.5f};
    isinit = true;
}

void JoyStick::Show() {
    if (!isinit || BG == nullptr) return;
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
    const platform::Vector3 v{pointer.x - beginPos.x, 0, pointer.y - beginPos.y};
    const float distance = std::clamp(v.Magnitude(), 0.0f, half);
    info.dir = v.Normalized();
    info.disProp = half > 0 ? distance / half : 0;
    return info;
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
