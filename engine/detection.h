// Finding the game's process.
#pragma once

#include "engine/trainer_state.h"

inline constexpr std::string_view kGameImageName = "nfs.dat";
inline constexpr int32_t kDetectPeriodMs = 500;

// Handler of every 时钟1 tick.
void onDetectionTick(TrainerState& state, TrainerUi& ui, ProcessList& processes);
