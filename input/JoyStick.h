// The floating on-screen joystick: its base and knob (layout) and, in JoyStickInPutManager, the pointer handling
// and the three process-wide events the player listens to.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace platform {
class Camera;
class Image;
class FieldBinder;
}  // namespace platform

// The drag of one moment: unit direction on the ground plane (screen x -> x, screen y -> z) and push 0..1.
struct JoyStickInfo {
    platform::Vector3 dir{};
    float disProp = 0;
};

// A multicast event with add and remove by key; firing with no listener does nothing. Listeners may add or
// remove listeners while it fires.
template <typename... Args>
class JoyStickEvent {
public:
    using Handler = std::function<void(Args...)>;
    // `owner` identifies the listener for removal (the player object, say).
    void Add(const void* owner, Handler handler);
    void Remove(const void* owner);
    void Fire(Args... args);
    std::size_t Count() const;
    void Clear();

private:
    struct Entry {
        const void* owner;
        Handler handler;
    };
    std::vector<Entry> entries_;
};

class JoyStick : public platform::Component {
public:
    void Show();
    void Hide();
    // Lays out base and knob for a touch that began at the screen point mousePos.
    void SetPosition(platform::Vector3 mousePos);

    void Start() override;
    void BindFields(platform::FieldBinder& binder) override;

    platform::Camera* uiCamera = nullptr;
    platform::Image* BG = nullptr;
    platform::Image* circle = nullptr;
    inline static float widthScale = 0;
    bool isinit = false;
    inline static bool IsTouch = false;
    bool OpenTouch = true;
};

class JoyStickInPutManager : public JoyStick {
public:
    inline static JoyStickEvent<> MouseButtonDownEvent;
    inline static JoyStickEvent<JoyStickInfo> MouseButtonEvent;
    inline static JoyStickEvent<> MouseButtonUpEvent;

    JoyStickInfo GetJoyStickInfo() const;
    static bool IsPointerOverUIObject(platform::Vector2 screenPosition);

    void Update() override;

    platform::Vector3 beginPos{};
};
