// The global game state; only None, Play and Pause are ever set.
#pragma once

#include <cstdint>

enum class GameState : std::int32_t { None = 0, Ready = 1, Start = 2, Play = 3, Pause = 4, Stop = 5, Over = 6, Select = 7 };
