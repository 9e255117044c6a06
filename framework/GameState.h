// The game's state, one per game; only None, Play and Pause are ever set.
#pragma once

#include <cstdint>

#include "framework/Singleton.h"

enum class GameState : std::int32_t { None = 0, Ready = 1, Start = 2, Play = 3, Pause = 4, Stop = 5, Over = 6, Select = 7 };

// Holds the state below the game's start-up, so the camera and the joystick can gate on it and set it;
// GameManager shows this same value as its gameState.
class GameStateHolder : public Framework::Singleton<GameStateHolder> {
public:
    GameState gameState = GameState::None;
};
