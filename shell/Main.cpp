// Main's creation, start-up order, frame step with the debug keys, and the save on pause and quit.
#include "shell/Main.h"

#include <optional>

#include "data/DataManager.h"
#include "data/LocalizationManager.h"
#include "data/PlayerDataManager.h"
#include "framework/EffectSystem.h"
#include "framework/GameContext.h"
#include "framework/MyDebuger.h"
#include "framework/SDkInitCtrl.h"
#include "framework/SoundSystem.h"
#include "input/CameraMove.h"
#include "platform/io/Application.h"
#include "platform/scene/Camera.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Input.h"
#include "platform/core/Log.h"
#include "platform/scene/Transform.h"
#include "shell/GameManager.h"
#include "ui/CommonTipsPanel.h"
#include "ui/PauseMenu.h"
#include "ui/UIPanelManager.h"

namespace {
// Whether the game's Main is awake and not yet destroyed; kept with the game, so it goes with it.
struct MainLife {
    bool awake = false;
};
}  // namespace

bool Main::isDestroy() {
    // Asking makes no game state.
    const Framework::GameContext* game = Framework::GameContext::CurrentOrNull();
    const MainLife* life = game != nullptr ? game->singletons().Find<MainLife>() : nullptr;
    return life == nullptr || !life->awake;
}

Main::Main() {
    // The camera asks for its offset at every use, and the scene may change Main's: answer with the scene's Main.
    CameraMove::SetCameraDisSource([]() -> std::optional<platform::Vector3> {
        if (Main::HasInstance()) return Main::instance().CameraDis();
        if (const Main* main = platform::GameObject::FindObjectOfType<Main>()) return main->CameraDis();
        return std::nullopt;
    });
}

void Main::BindFields(platform::FieldBinder& binder) {
    binder.Field("cameraDis", cameraDis);
    binder.Field("isLog", isLog);
}

void Main::Awake() {
    platform::Application::SetTargetFrameRate(60);
    // The engine's logger has only its echo to switch; listeners (the run report) keep hearing.
    if (!isLog) platform::Log::SetEcho(false);
    MyDebuger::SetUseDebuger(isLog);
    MonoSingleton::Awake();
    Framework::GameContext::Current().singletons().Get<MainLife>().awake = true;
    platform::Transform* cameraNode = transform().Find(kUiCameraPath);
    uiCamera = cameraNode != nullptr ? cameraNode->gameObject().GetComponent<platform::Camera>() : nullptr;
    if (uiCamera == nullptr) platform::Log::Warning(std::string("Main: no camera at ") + kUiCameraPath);
}

void Main::Start() {
    OnInit();
    gameManager->StartGame();
}

void Main::OnInit() {
    // The attribution agent goes on the scene's Main.
    Main* sceneMain = platform::GameObject::FindObjectOfType<Main>();
    SDkInitCtrl::instance().attributionHost = sceneMain != nullptr ? &sceneMain->gameObject() : nullptr;
    SDkInitCtrl::instance().OnInit();
    playerDataManager = &PlayerDataManager::instance();
    playerDataManager->OnInit();
    DataManager::instance().OnInit();
    gameManager = &GameManager::instance();
    gameManager->OnInit();
    uiPanelManager = &UIPanelManager::instance();
    uiPanelManager->OnInit();
    effectSystem = &Framework::EffectSystem::instance();
    effectSystem->OnInit();
    soundSystem = &Framework::SoundSystem::instance();
    soundSystem->OnInit();
}

void Main::Update() {
    if (gameManager != nullptr) gameManager->OnUpdate();
    if (effectSystem != nullptr) effectSystem->OnUpdate();
    if (soundSystem != nullptr) soundSystem->OnUpdate();
    HandleDebugKeys();
    // Escape, Tab, the arrows and Enter: the pause menu's.
    PauseMenu::instance().OnUpdate();
}

void Main::HandleDebugKeys() {
    using platform::Input;
    using platform::Key;
    // F2 after F1, so both in one frame end in English.
    if (Input::GetKeyDown(Key::F1)) LocalizationManager::CutLanguageType(LanguageType::Chinese);
    if (Input::GetKeyDown(Key::F2)) LocalizationManager::CutLanguageType(LanguageType::English);
    // Two sample dialogs: a notice with only a cancel button, and a question whose answers log.
    if (Input::GetKeyDown(Key::F3)) {
        UIPanelManager::instance().PushPanel(
            UIPanelLayer::Front, UIPanelType::CommonTipsPanel,
            CommonTipsPanelInfo(CommonTipsBgStyle::Style0, 900007, 930001, "{0}", -1, 900004, nullptr, nullptr));
    }
    if (Input::GetKeyDown(Key::F4)) {
        UIPanelManager::instance().PushPanel(
            UIPanelLayer::Front, UIPanelType::CommonTipsPanel,
            CommonTipsPanelInfo(CommonTipsBgStyle::Style1, 900007, 930002, "{0}", 900005, 900003,
                                [] { MyDebuger::Log(kSureLog); }, [] { MyDebuger::Log(kCancelLog); }));
    }
}

void Main::OnDestroy() { Framework::GameContext::Current().singletons().Get<MainLife>().awake = false; }

void Main::OnApplicationPause(bool pause) {
    if (!pause) return;
    platform::Log::Info("游戏进入后台暂停，保存数据");
    (void)PlayerDataManager::instance().SaveData();  // a failed save has logged why; the previous one stands
}

void Main::OnApplicationFocus(bool focus) { platform::Log::Info(focus ? "切换回游戏" : "切换到后台"); }

void Main::OnApplicationQuit() {
    platform::Log::Info("游戏退出，保存数据");
    (void)PlayerDataManager::instance().SaveData();  // as above: nothing more to do while quitting
}
