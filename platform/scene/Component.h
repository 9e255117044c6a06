// Base of every behaviour attached to a GameObject, with the lifecycle hooks the world calls.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/scene/Object.h"

namespace platform {

class FieldBinder;
class GameObject;
class Transform;

// Lifecycle, in the order the world calls it:
//   Awake      once, when the component is created (during AddComponent, or after a scene or template
//              finished loading with every field and reference set), active or not
//   OnEnable   each time it becomes active and enabled (right after Awake if it already is)
//   Start      once, in the Start phase of the first frame in which it is active and enabled
//   Update / LateUpdate   every frame while active and enabled, after Start
//   OnDisable  each time it stops being active and enabled, and before OnDestroy
//   OnDestroy  once, at the end of the frame in which Destroy was requested
// Components are only made through GameObject::AddComponent<T>(...) or the component registry.
class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const { return *transform_; }  // its GameObject's, kept at attach: read every frame

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, and its GameObject active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Scene settings: the loader binds the JSON fields of this component through this.
    virtual void BindFields(FieldBinder& binder);
    // The name this type was registered under, or "".
    virtual std::string_view TypeName() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The base versions do nothing and tell the world so: it stops calling them on this component.
    virtual void Update();
    virtual void LateUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

protected:
    Component();

    // A frame clock: seconds that the world advances by the frame's scaled delta once a frame, just before the
    // LateUpdate pass, for as long as this component is listed for LateUpdate (awake or asleep). The world sweeps
    // every clock in one packed array, so a component whose only steady work is counting time costs no call.
    void UseFrameClock();
    float frameClock() const;
    void SetFrameClock(float seconds);
    // An asleep component is skipped by the LateUpdate pass (its frame clock still runs); waking lists it again,
    // in its place, for the pass that is running or the next.
    void SetLateUpdateAsleep(bool asleep);

private:
    friend class GameObject;
    friend class World;
    friend class SceneLoader;

    // Calls OnEnable / OnDisable if the effective activity changed since the last call.
    void RefreshActivation();

    GameObject* gameObject_ = nullptr;
    Transform* transform_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool activeState_ = false;  // OnEnable ran and OnDisable did not yet
    bool started_ = false;
    bool registered_ = false;   // in the world's update list
    bool dying_ = false;        // its OnDisable/OnDestroy ran or are running
    bool dead_ = false;         // to be freed at the end of this frame's destroy phase
    bool noUpdate_ = false;     // its Update is the base one
    bool noLateUpdate_ = false;
    bool clocked_ = false;      // keeps a frame clock
    bool lateAsleep_ = false;
    std::uint32_t clockSlot_ = ~0u;  // its place in the world's clocks while they run it
    float clockSeconds_ = 0;       // the clock while the world does not run it
    std::uint64_t order_ = 0;   // registration order, which is the order updates run in
};

}  // namespace platform
