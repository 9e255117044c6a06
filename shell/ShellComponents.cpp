// The scene component types of the game; each subsystem adds its own lines here.
#include "shell/ShellComponents.h"

#include "bar/Bar.h"
#include "bar/Guest.h"
#include "data/LocalizationText.h"
#include "guide/CircleGuidance.h"
#include "guide/RectGuidance.h"
#include "input/JoyStick.h"
#include "platform/scene/Camera.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/EngineComponents.h"
#include "service/Cashier.h"
#include "service/GoldBox.h"
#include "service/Player.h"
#include "service/PropSystem.h"
#include "service/UnlockModel.h"
#include "service/UnlockSwitch.h"
#include "service/Waiter.h"
#include "service/Wine.h"
#include "shell/Main.h"
#include "ui/CommonTipsPanel.h"
#include "ui/Font_Manager.h"
#include "ui/GuideHint.h"
#include "ui/HorizontalGradientTextEffect.h"
#include "ui/LoadingPanel.h"
#include "ui/MainPanel.h"
#include "ui/PauseMenuButton.h"
#include "ui/PauseMenuPanel.h"
#include "ui/SettingsPanel.h"
#include "ui/TestPanel.h"
#include "ui/Toast.h"
#include "ui/UpgradePanel.h"

void RegisterGameComponents(platform::ComponentRegistry& registry) {
    platform::RegisterEngineComponents(registry);
    registry.Register<Main>("Main");
    registry.Register<platform::Camera>("Camera");
    registry.Register<LocalizationText>("LocalizationText");
    // The bar.
    registry.Register<Bar>("Bar");
    registry.Register<Guest>("Guest");
    // Its service: workers, stations, seats, plots, gold, props, switches.
    registry.Register<Player>("Player");
    registry.Register<Waiter>("Waiter");
    registry.Register<Cashier>("Cashier");
    registry.Register<Wine>("Wine");
    registry.Register<WineSeat>("WineSeat");
    registry.Register<DanceSeat>("DanceSeat");
    registry.Register<Plot>("Plot");
    registry.Register<GoldBase>("GoldBase");
    registry.Register<InfiniteGoldBox>("InfiniteGoldBox");
    registry.Register<LimitedGoldBox>("LimitedGoldBox");
    registry.Register<ArrowBase>("ArrowBase");
    registry.Register<UnlockSwitch>("UnlockSwitch");
    registry.Register<UpgradeSwitch>("UpgradeSwitch");
    // The tutorial's highlights.
    registry.Register<CircleGuidance>("CircleGuidance");
    registry.Register<RectGuidance>("RectGuidance");
    // Text effects.
    registry.Register<Font_Manager>("Font_Manager");
    registry.Register<HorizontalGradientTextEffect>("HorizontalGradientTextEffect");
    // Input.
    registry.Register<JoyStickInPutManager>("JoyStickInPutManager");
    // The panels, named by their templates.
    registry.Register<MainPanel>("MainPanel");
    registry.Register<LoadingPanel>("LoadingPanel");
    registry.Register<CommonTipsPanel>("CommonTipsPanel");
    registry.Register<UpgradePanel>("UpgradePanel");
    registry.Register<TestPanel>("TestPanel");
    // The tutorial's hint and edge pointers on the main panel.
    registry.Register<GuideHint>("GuideHint");
    registry.Register<Toast>("Toast");
    // The pause menu and its settings.
    registry.Register<PauseMenuPanel>("PauseMenuPanel");
    registry.Register<SettingsPanel>("SettingsPanel");
    registry.Register<PauseMenuButton>("PauseMenuButton");
}
