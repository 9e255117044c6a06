// Component basics: owner access, enabling, and the activity bookkeeping behind OnEnable / OnDisable.
#include "platform/scene/Component.h"

#include <typeinfo>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

namespace platform {

Component::Component() = default;
Component::~Component() = default;

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    RefreshActivation();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ != nullptr && gameObject_->activeInHierarchy();
}

void Component::BindFields(FieldBinder&) {}

void Component::Update() {
    noUpdate_ = true;
    if (gameObject_ != nullptr) gameObject_->world().RefreshUpdateListing(*this);
}

void Component::LateUpdate() {
    noLateUpdate_ = true;
    if (gameObject_ != nullptr) gameObject_->world().RefreshUpdateListing(*this);
}

void Component::UseFrameClock() {
    if (clocked_) return;
    clocked_ = true;
    if (gameObject_ != nullptr) gameObject_->world().RefreshUpdateListing(*this);
}

float Component::frameClock() const {
    if (gameObject_ != nullptr) {
        if (const float* running = gameObject_->world().clocks_.Find(*this)) return *running;
    }
    return clockSeconds_;
}

void Component::SetFrameClock(float seconds) {
    if (gameObject_ != nullptr) {
        if (float* running = gameObject_->world().clocks_.Find(*this)) {
            *running = seconds;
            return;
        }
    }
    clockSeconds_ = seconds;
}

void Component::SetLateUpdateAsleep(bool asleep) {
    if (lateAsleep_ == asleep) return;
    lateAsleep_ = asleep;
    if (gameObject_ != nullptr) gameObject_->world().RefreshUpdateListing(*this);
}

std::string_view Component::TypeName() const {
    if (gameObject_ == nullptr) return {};
    return gameObject_->world().registry().NameOf(typeid(*this));
}

void Component::RefreshActivation() {
    if (!awoken_ || dying_) return;
    const bool active = isActiveAndEnabled();
    if (active == activeState_) return;
    activeState_ = active;  // set first: the hook may toggle activity again
    World& world = gameObject_->world();
    if (active && !started_) world.startsMayRun_ = true;  // its Start may be due
    world.RefreshUpdateListing(*this);
    if (active) {
        OnEnable();
    } else {
        OnDisable();
    }
}

}  // namespace platform
