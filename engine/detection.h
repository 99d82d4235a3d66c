// Finding the game's process, and noticing when it has gone.
#pragma once

#include "engine/trainer_state.h"

inline constexpr std::string_view kGameImageName = "nfs.dat";
inline constexpr int32_t kDetectPeriodMs = 500;

// Handler of every detection timer tick: holds the game once it runs and tells the user
// whether this program may read and write its memory.
void onDetectionTick(TrainerState& state, TrainerUi& ui, ProcessList& processes,
                     GameMemory& memory);

// Handler of the held game's exit: stops the lock, forgets the game and its
// candidates, and looks for the game again as at start-up. Called while a
// pass runs it changes nothing, and must be called again after the pass.
void onGameExited(TrainerState& state, TrainerUi& ui, ProcessList& processes);
