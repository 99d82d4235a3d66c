#include "engine/watch.h"

#include "engine/scan_passes.h"
#include "engine/scan_search.h"

namespace {

struct EngineSearch {
  static size_t firstAtOrAbove(const CandidateList& candidates, size_t from, uint32_t address) {
    return ::firstAtOrAbove(candidates, from, address);
  }
};

}  // namespace

bool watchCandidates(TrainerState& state, GameMemory& memory) {
  return sweepCandidatesWith<EngineSearch>(state, memory,
                                           [](const CandidateHistory&) { return true; });
}

void onWatchTick(TrainerState& state, GameMemory& memory) {
  if (state.gameFound == 0 || state.passBusy == 1 || state.lockEngaged == 1) return;
  if (state.candidates.empty()) return;
  if (watchCandidates(state, memory)) ++state.readsSincePress;
}
