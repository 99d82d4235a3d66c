#include "engine/new_search.h"

void forgetSearch(TrainerState& state, TrainerUi& ui) {
  ui.setTimerPeriod(Timer::时钟2, 0);
  state.candidates = CandidateList{};  // gives back the memory of a large first pass
  state.candidateCount = 0;
  state.searchPassCount = 0;
  state.firstPassPending = 1;
}
