// The game's state and its start sequence; gates the bar simulation on the state.
#pragma once

#include "framework/GameState.h"
#include "framework/Singleton.h"

class GameManager : public Framework::Singleton<GameManager> {
public:
    // The one game state, kept by GameStateHolder (the holder is made first, so it outlives the manager).
    GameState& gameState = GameStateHolder::instance().gameState;

    void OnInit() override;
    // Ticks the bar and the guests, only while the state is Play and no menu holds the bar.
    void OnUpdate() override;
    // Start event, state Play, the guide's states, then the guide itself.
    void StartGame();
};
