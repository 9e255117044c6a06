// ParticleSystem: play state and elapsed time; a one-shot system stops by itself after its duration.
#include "platform/scene/ParticleSystem.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Time.h"

namespace platform {

void ParticleSystem::Play() {
    playing_ = true;
    time_ = 0;
}

void ParticleSystem::Stop() {
    playing_ = false;
    time_ = 0;
}

void ParticleSystem::BindFields(FieldBinder& binder) {
    binder.Field("duration", duration);
    binder.Field("loop", loop);
    binder.Field("playOnAwake", playOnAwake);
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() { Stop(); }

void ParticleSystem::Update() {
    if (!playing_) return;
    time_ += Time::deltaTime();
    if (!loop && time_ >= duration) Stop();
}

}  // namespace platform
