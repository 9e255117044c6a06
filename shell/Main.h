// The one scene component the engine starts: manager start-up, the per-frame tick, and the app's pause/focus/quit.
//
// The bar's whole simulation is ticked from here, in a fixed chain, not by each object's own Update:
//   Main.Update -> GameManager.OnUpdate (only while Play) -> BarManager.OnUpdate (order book, player, upgrade
//   switch, waiters, cashiers, stations) -> GuestManager.OnUpdate (spawn timer, then each guest in arrival order);
//   then the effect and sound systems, then the debug keys.
// That order is the game's rule (a guest served this frame pays this frame, a forced camera move's Pause stops the
// bar and the guests together), so bar objects keep their logic in OnUpdate and leave Update to engine-side
// components: Core's drain, the joystick, the switches' pads, the arrows, the camera's follow in LateUpdate.
#pragma once

#include "framework/MonoSingleton.h"
#include "platform/core/Math.h"

class GameManager;
class PlayerDataManager;
class UIPanelManager;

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
    // What the answers of the F4 dialog log.
    static constexpr const char* kSureLog = "继续游戏";
    static constexpr const char* kCancelLog = "放弃继续";

    // True unless the current game's Main is awake and not yet destroyed (so also with no game, or once the game
    // went): there is then no Main to reach.
    static bool isDestroy();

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
    UIPanelManager* uiPanelManager = nullptr;
    Framework::EffectSystem* effectSystem = nullptr;
    Framework::SoundSystem* soundSystem = nullptr;
    platform::Camera* uiCamera = nullptr;
    bool isLog = true;

private:
    void HandleDebugKeys();
};
