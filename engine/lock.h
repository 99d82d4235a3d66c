// Holding the found nitro byte at three.
#pragma once

#include "engine/trainer_state.h"

inline constexpr uint8_t kLockValue = 3;
inline constexpr int32_t kLockPeriodMs = 300;
// The most nitro the game holds; a larger byte at the locked address is not
// the nitro count.
inline constexpr uint8_t kHighestNitroCount = 3;

// Starts (or restarts) 时钟2 and tells the user.
void lockNitro(TrainerState& state, TrainerUi& ui);

// Handler of every 时钟2 tick: writes kLockValue to the first candidate once
// a read shows that it still holds a nitro count. Where the game cannot be
// opened the lock stops and keeps its candidate for the next press; where the
// byte cannot be read, holds no nitro count or cannot be written, the address
// is lost: the lock stops, the candidates are dropped, and the next press
// runs a first pass.
void onLockTick(TrainerState& state, TrainerUi& ui, GameMemory& memory);
