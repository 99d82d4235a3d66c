#include "engine/forget_search.h"

void stopLock(TrainerState& state, TrainerUi& ui) {
  ui.setTimerPeriod(Timer::Lock, 0);
  state.lockEngaged = 0;
  state.lockedReads.clear();
  state.lockAwaitsFollowers = 0;
  state.lockProvenByUse = 0;
}

void forgetSearch(TrainerState& state, TrainerUi& ui) {
  stopLock(state, ui);
  state.candidates = CandidateList{};  // gives back the memory of a large first pass
  state.candidateHistory = std::vector<CandidateHistory>{};
  state.sharedHistory = CandidateHistory{};
  state.recentPast.forget();  // the next watch tick begins it again
  state.candidateCount = 0;
  state.searchPassCount = 0;
  state.firstPassPending = 1;
  state.lastReportedCount = 0;
  state.lastReportReach = 0;
}
