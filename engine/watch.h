// Watching the candidates between presses: each tick of the watch timer reads them all
// and drops those whose byte moves in a way a nitro count cannot, so that
// the next press starts from fewer. The watch shows nothing; the next press
// reports what is left, and only a press engages the lock.
//
// How a caller drives the engine (the window does so; a replay over recorded
// memory may do the same with a clock of its own):
//   - onDetectionTick every kDetectPeriodMs (detection.h) until the game is found;
//   - runHotkeyPass for each press (hotkey_pass.h), after takeNewPress
//     (press_filter.h) has let it through, and recordKeySample for the
//     samples of the held keys (a caller whose presses are never held keys
//     may leave both out);
//   - onWatchTick every kWatchPeriodMs, from start-up on; it does nothing
//     while there is nothing to watch or the lock holds the candidates;
//   - onLockTick every kLockPeriodMs while the engine keeps the lock timer running
//     (it says so through TrainerUi::setTimerPeriod).
// Each handler runs to its end before the next one starts.
#pragma once

#include "engine/trainer_state.h"

// Short against the seconds between two uses of nitro, so that one read
// sees at most one move; 4 reads a second over a few pages cost little.
inline constexpr int32_t kWatchPeriodMs = 250;

// Handler of every watch timer tick: one watchPass (scan.h). A tick that cannot open
// the game drops nothing; the next read is then held only to the range of a
// count.
void onWatchTick(TrainerState& state, GameMemory& memory);
