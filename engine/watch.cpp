#include "engine/watch.h"

#include "engine/scan.h"

void onWatchTick(TrainerState& state, GameMemory& memory) {
  if (state.gameFound == 0 || state.passBusy == 1 || state.lockEngaged == 1) return;
  if (state.candidates.empty()) return;
  if (watchPass(state, memory)) ++state.readsSincePress;
}
