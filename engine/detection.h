// Finding the game's process, and noticing when it has gone or its access
// changed.
#pragma once

#include "engine/trainer_state.h"

inline constexpr std::string_view kGameImageName = "nfs.dat";
inline constexpr int32_t kDetectPeriodMs = 500;

// Handler of every detection timer tick. Until the game is found: holds it
// once it runs and tells the user whether this program may read and write
// its memory. Once found, the timer keeps ticking and each tick looks at the
// held game, writing nothing: a game no longer listed has exited (as
// onGameExited); access lost or given back is told (the failure cue when
// lost, the lock stopped with its candidates kept); a lock that stopped
// without saying why (lockCutOff, lock.h) is told now that the game is known
// to run.
void onDetectionTick(TrainerState& state, TrainerUi& ui, ProcessList& processes,
                     GameMemory& memory);

// Handler of the held game's exit: stops the lock, forgets the game and its
// candidates, and looks for the game again as at start-up. Called while a
// pass runs it changes nothing, and must be called again after the pass.
void onGameExited(TrainerState& state, TrainerUi& ui, ProcessList& processes);
