// The global game state and the game start sequence; gates the bar simulation on the state.
#pragma once

#include "framework/Singleton.h"
#include "shell/GameState.h"

class GameManager : public Framework::Singleton<GameManager> {
public:
    GameState gameState = GameState::None;

    void OnInit() override;
    // Ticks the bar and the guests, only while the state is Play.
    void OnUpdate() override;
    // Start event, state Play, the guide's states, then the guide itself.
    void StartGame();
};
