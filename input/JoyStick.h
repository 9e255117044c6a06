// The floating on-screen joystick: its base and knob (layout) and, in JoyStickInPutManager, the pointer handling
// and the three events the player listens to, shared by every joystick of one game.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "framework/PerGame.h"
#include "platform/scene/Component.h"
#include "platform/core/Math.h"

namespace platform {
class Camera;
class Image;
class FieldBinder;
class RectTransform;
}  // namespace platform

// The drag of one moment: unit direction on the ground plane and push 0..1. The player walks opposite to dir, so
// dir is the drag turned with the view: for a camera at yaw 180 (looking along -z) screen x -> x, screen y -> z.
struct JoyStickInfo {
    platform::Vector3 dir{};
    float disProp = 0;
};

// A multicast event with add and remove by key; firing with no listener does nothing. Listeners may add or
// remove listeners while it fires: one added then is first called by the next Fire, one removed then is not
// called any more.
template <typename... Args>
class JoyStickEvent {
public:
    using Handler = std::function<void(Args...)>;
    // `owner` identifies the listener for removal (the player object, say).
    void Add(const void* owner, Handler handler);
    // Removes every listener added under owner.
    void Remove(const void* owner);
    void Fire(Args... args);
    std::size_t Count() const;
    void Clear();

private:
    struct Entry {
        const void* owner;
        Handler handler;
        bool removed = false;
    };
    // Drops removed entries and takes in those added while firing; only outside Fire.
    void Settle();

    std::vector<Entry> entries_;
    std::vector<Entry> added_;  // added while firing
    int firing_ = 0;
    bool anyRemoved_ = false;
};

// The current game's event of one kind (Tag), used like the event itself.
template <typename Tag, typename... Args>
class GameJoyStickEvent {
public:
    using Handler = typename JoyStickEvent<Args...>::Handler;
    JoyStickEvent<Args...>& get() const { return event_.get(); }
    void Add(const void* owner, Handler handler) const { get().Add(owner, std::move(handler)); }
    void Remove(const void* owner) const { get().Remove(owner); }
    void Fire(Args... args) const { get().Fire(args...); }
    std::size_t Count() const { return get().Count(); }
    void Clear() const { get().Clear(); }

private:
    Framework::PerGame<JoyStickEvent<Args...>, Tag> event_;
};

template <typename... Args>
void JoyStickEvent<Args...>::Add(const void* owner, Handler handler) {
    if (!handler) return;
    if (firing_ > 0) {
        added_.push_back({owner, std::move(handler)});
    } else {
        entries_.push_back({owner, std::move(handler)});
    }
}

template <typename... Args>
void JoyStickEvent<Args...>::Remove(const void* owner) {
    for (Entry& e : added_) {
        if (e.owner == owner) e.removed = true;
    }
    for (Entry& e : entries_) {
        if (e.owner == owner) e.removed = true;
    }
    anyRemoved_ = true;
    if (firing_ == 0) Settle();
}

template <typename... Args>
void JoyStickEvent<Args...>::Fire(Args... args) {
    ++firing_;
    // Indexing, not iterators: entries_ does not grow while firing (additions wait in added_).
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (!entries_[i].removed) entries_[i].handler(args...);
    }
    --firing_;
    if (firing_ == 0) Settle();
}

template <typename... Args>
std::size_t JoyStickEvent<Args...>::Count() const {
    std::size_t n = 0;
    for (const Entry& e : entries_) n += e.removed ? 0 : 1;
    for (const Entry& e : added_) n += e.removed ? 0 : 1;
    return n;
}

template <typename... Args>
void JoyStickEvent<Args...>::Clear() {
    for (Entry& e : entries_) e.removed = true;
    for (Entry& e : added_) e.removed = true;
    anyRemoved_ = true;
    if (firing_ == 0) Settle();
}

template <typename... Args>
void JoyStickEvent<Args...>::Settle() {
    if (anyRemoved_) {
        std::erase_if(entries_, [](const Entry& e) { return e.removed; });
        std::erase_if(added_, [](const Entry& e) { return e.removed; });
        anyRemoved_ = false;
    }
    for (Entry& e : added_) entries_.push_back(std::move(e));
    added_.clear();
}

class JoyStick : public platform::Component {
public:
    void Show();
    void Hide();
    // Lays out base and knob for a touch that began at the screen point mousePos.
    void SetPosition(platform::Vector3 mousePos);

    void Start() override;
    void BindFields(platform::FieldBinder& binder) override;

    // The UI is a screen overlay (see RectTransform), so screen points map into the rectangle without it.
    platform::Camera* uiCamera = nullptr;
    platform::RectTransform* rectTransform = nullptr;
    platform::Image* BG = nullptr;
    platform::Image* circle = nullptr;
    struct WidthScaleTag;
    struct IsTouchTag;
    inline static const Framework::PerGame<float, WidthScaleTag> widthScale{};
    bool isinit = false;
    inline static const Framework::PerGame<bool, IsTouchTag> IsTouch{};
    bool OpenTouch = true;

private:
    void FitToScreen();
    int fittedWidth_ = 0;  // the screen width widthScale was taken from
};

class JoyStickInPutManager : public JoyStick {
public:
    struct DownTag;
    struct DragTag;
    struct UpTag;
    inline static const GameJoyStickEvent<DownTag> MouseButtonDownEvent{};
    inline static const GameJoyStickEvent<DragTag, JoyStickInfo> MouseButtonEvent{};
    inline static const GameJoyStickEvent<UpTag> MouseButtonUpEvent{};

    JoyStickInfo GetJoyStickInfo() const;

    // Yaw (degrees about y, 0..360) of the view the drags are made on: the scene's "Main Camera", kViewYaw without
    // one.
    static constexpr float kViewYaw = 180.0f;
    static float ViewYaw();
    // A screen drag (x right, y up) to the ground direction dir of JoyStickInfo, for a view at that yaw: the
    // player walks along the drag on the screen. Not normalised.
    static platform::Vector3 DragToGround(platform::Vector2 drag, float viewYaw);
    // The inverse: the screen drag that gives dir.
    static platform::Vector2 GroundToDrag(platform::Vector3 dir, float viewYaw);
    static bool IsPointerOverUIObject(platform::Vector2 screenPosition);

    void Update() override;
    void OnDestroy() override;

    // Clears the current game's joystick state (the touch, the base width and the three events); a new game
    // starts with its own anyway.
    static void ResetShared();

    platform::Vector3 beginPos{};
};
