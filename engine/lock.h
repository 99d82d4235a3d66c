// Holding the found nitro byte at three.
#pragma once

#include "engine/trainer_state.h"

inline constexpr uint8_t kLockValue = 3;
inline constexpr int32_t kLockPeriodMs = 300;

// Starts (or restarts) 时钟2 and tells the user.
void lockNitro(TrainerState& state, TrainerUi& ui);

// Handler of every 时钟2 tick: writes kLockValue to the first candidate.
void onLockTick(TrainerState& state, GameMemory& memory);
