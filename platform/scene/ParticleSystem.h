// A particle system component: what an effect turns on and off; the renderer draws it while it plays.
#pragma once

#include "platform/scene/Component.h"

namespace platform {

class ParticleSystem final : public Component {
public:
    void Play();
    // Stops emitting and clears what was shown.
    void Stop();
    bool isPlaying() const { return playing_; }
    // Seconds since the last Play.
    float time() const { return time_; }

    // Settings: a looping system plays until stopped, another one for `duration` seconds.
    float duration = 5;
    bool loop = true;
    bool playOnAwake = true;

    void BindFields(FieldBinder& binder) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    bool playing_ = false;
    float time_ = 0;
};

}  // namespace platform
