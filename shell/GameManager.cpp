// The game start sequence and the state-gated frame tick.
#include "shell/GameManager.h"

#include "bar/BarManager.h"
#include "bar/GuestManager.h"
#include "framework/PlayHold.h"
#include "framework/SDkInitCtrl.h"
#include "guide/GuideManager.h"
#include "ui/UIPanelManager.h"
#include "ui/UpgradePanel.h"

void GameManager::OnInit() {
    Singleton::OnInit();
    gameState = GameState::None;
}

void GameManager::OnUpdate() {
    Singleton::OnUpdate();
    // A menu holds the bar without touching the state, which the camera's moves own.
    if (gameState != GameState::Play || Framework::PlayHold::IsHeld()) return;
    // The whole bar moves before the guests, so guests see this frame's service.
    if (BarManager::HasInstance()) BarManager::instance().OnUpdate();
    if (GuestManager::HasInstance()) GuestManager::instance().OnUpdate();
}

void GameManager::StartGame() {
    SDkInitCtrl::instance().StartGameEvent();
    UIPanelManager::instance().PushPanel(UIPanelLayer::Middle_2, UIPanelType::MainPanel);
    gameState = GameState::Play;
    // The guide's states load before the bar is built, because the bar reads them.
    GuideManager::instance().OnInit();
    // The upgrade switch is below the panels; it opens its own through this door.
    BarManager& bar = BarManager::instance();
    bar.SetUpgradePanelDoor(UpgradePanel::SwitchDoor());
    bar.OnInit();
    // Guests need the bar's spawn point; a world without the bar scene has none.
    if (BarManager::instance().bar() != nullptr) GuestManager::instance().OnInit();
    GuideManager::instance().StartGuide();
}
