// Watching the candidates between presses: each tick of the watch timer reads them all
// and drops those whose byte moves in a way a nitro count cannot, so that
// the next press starts from fewer. Before a first pass (from the game's
// detection, and again once a search is forgotten or a press left no
// candidate) it reads the whole scanned range instead, so that the first
// pass knows how each byte came to what it reads (recent_past.h). The watch
// shows nothing; the next press reports what is left, and only a press
// engages the lock.

#pragma once

#include "engine/trainer_state.h"

// Short against the seconds between two uses of nitro, so that one read
// sees at most one move; 4 reads a second over a few pages cost little.
inline constexpr int32_t kWatchPeriodMs = 250;

// Handler of every watch timer tick: one recentPastPass while the next count
// press runs a first pass, one watchPass (scan.h) otherwise. A tick that
// cannot open the game drops nothing and counts as no read; the next read is
// then held only to the range of a count, and the recent past starts again.
void onWatchTick(TrainerState& state, GameMemory& memory);
