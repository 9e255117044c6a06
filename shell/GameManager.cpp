// The game start sequence and the state-gated frame tick.
#include "shell/GameManager.h"

#include "guide/GuideManager.h"
#include "shell/SDkInitCtrl.h"

void GameManager::OnInit() {
    Singleton::OnInit();
    gameState = GameState::None;
}

void GameManager::OnUpdate() {
    Singleton::OnUpdate();
    if (gameState != GameState::Play) return;
    // The bar and the guests tick here once they exist.
}

void GameManager::StartGame() {
    SDkInitCtrl::instance().StartGameEvent();
    gameState = GameState::Play;
    // The guide's states load before the bar is built, because the bar reads them.
    GuideManager::instance().OnInit();
    GuideManager::instance().StartGuide();
}
