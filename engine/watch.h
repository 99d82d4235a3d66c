// Watching the candidates between presses: each tick of the watch timer reads them all
// and drops those whose byte moves in a way a nitro count cannot, so that
// the next press starts from fewer. The watch shows nothing; the next press
// reports what is left, and only a press engages the lock.

#pragma once

#include "engine/trainer_state.h"

// Short against the seconds between two uses of nitro, so that one read
// sees at most one move; 4 reads a second over a few pages cost little.
inline constexpr int32_t kWatchPeriodMs = 250;

// Handler of every watch timer tick: one watchPass (scan.h). A tick that cannot open
// the game drops nothing; the next read is then held only to the range of a
// count.
void onWatchTick(TrainerState& state, GameMemory& memory);
