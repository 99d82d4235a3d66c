#include "engine/watch.h"

#include "engine/scan.h"

void onWatchTick(TrainerState& state, GameMemory& memory) {
  if (state.gameFound == 0 || state.passBusy == 1) return;
  // The next count press runs a first pass: it needs the recent past.
  if (state.firstPassPending == 1 || state.candidates.empty()) {
    recentPastPass(state, memory);
    return;
  }
  if (state.lockEngaged == 1) return;
  if (watchPass(state, memory)) ++state.readsSincePress;
}
