// The one scene component the engine starts: manager start-up, the per-frame tick, and the app's pause/focus/quit.
#pragma once

#include "framework/MonoSingleton.h"
#include "platform/Math.h"

class GameManager;
class PlayerDataManager;

namespace Framework {
class EffectSystem;
class SoundSystem;
}  // namespace Framework

namespace platform {
class Camera;
}

class Main final : public Framework::MonoSingleton<Main> {
public:
    static constexpr const char* kUiCameraPath = "UIPanel/UICamera";

    static bool isDestroy() { return s_isDestroy; }

    Main();

    platform::Vector3 CameraDis() const { return cameraDis; }
    platform::Camera* UiCamera() const { return uiCamera; }

    void BindFields(platform::FieldBinder& binder) override;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The manager start-up sequence; the start step calls it.
    void OnInit();

    // Signalled by the app: paused (true) or resumed (false); focus gained (true) or lost (false); quitting.
    void OnApplicationPause(bool pause);
    void OnApplicationFocus(bool focus);
    void OnApplicationQuit();

    platform::Vector3 cameraDis{4.6f, 6.7f, 7.1f};
    PlayerDataManager* playerDataManager = nullptr;
    GameManager* gameManager = nullptr;
    Framework::EffectSystem* effectSystem = nullptr;
    Framework::SoundSystem* soundSystem = nullptr;
    platform::Camera* uiCamera = nullptr;
    bool isLog = true;

private:
    void HandleDebugKeys();

    inline static bool s_isDestroy = false;
};
