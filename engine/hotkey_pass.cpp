#include "engine/hotkey_pass.h"

#include <string>

#include "engine/lock.h"
#include "engine/forget_search.h"
#include "engine/scan.h"
#include "engine/scoped_game_handle.h"
#include "resources/texts.h"

void initPassState(TrainerState& state) {
  state.scanLength = kScanLength;
  state.firstPassPending = 1;
  state.candidateCount = 0;
  state.searchPassCount = 0;
  state.gameFound = 0;
  state.passBusy = 0;
}

namespace {

// The nitro count a hotkey reports, or 0 for an identifier of none of them.
// A failed registration holds 0 and never produces a pass, so a message that
// carries 0 matches nothing.
uint8_t reportedCount(const TrainerState& state, int32_t hotkeyId) {
  if (hotkeyId == 0) return 0;
  if (hotkeyId == state.hotkeyId1) return 1;
  if (hotkeyId == state.hotkeyId2) return 2;
  if (hotkeyId == state.hotkeyId3) return 3;
  return 0;
}

// One count press on a found game: narrows the candidates, or runs a first
// pass when none has run or none is left. True when the pass could open the
// game.
bool firstOrNarrowPass(TrainerState& state, TrainerUi& ui, GameMemory& memory, uint8_t n) {
  if (state.firstPassPending == 0 && !state.candidates.empty()) {
    if (!narrowPass(state, memory, n)) return false;
    ++state.searchPassCount;
    return true;
  }
  const bool searchedBefore = state.firstPassPending == 0;
  if (!firstPass(state, memory, n)) return false;
  // Nothing was left to narrow, so this was a new search. A lock whose
  // address a pass removed must not write into the first new candidate.
  if (searchedBefore) stopLock(state, ui);
  state.firstPassPending = 0;
  state.searchPassCount = 1;
  return true;
}

// What a carried-out pass tells the user. One candidate, or copies of the
// nitro (lockCopies), engage the lock, whose status and cue are the pass's
// only ones: a count shown first would be replaced at once, and a chime first
// would sound like any other press. No candidate is a search that
// collapsed, which sounds like a failure, not like progress.
void reportPass(TrainerState& state, TrainerUi& ui, bool lockCopies) {
  if (state.candidateCount == 1 || lockCopies) {
    lockNitro(state, ui);
    return;
  }
  std::string status(texts::kPassNumberBefore);
  status += std::to_string(state.searchPassCount);
  status += texts::kPassNumberAfter;
  if (state.candidateCount == 0) {
    status += texts::kNoResultsLeft;
    ui.showStatus(status);
    ui.playCue(Cue::FailedCue);
    return;
  }
  status += texts::kResultsFound;
  status += std::to_string(state.candidateCount);
  ui.showStatus(status);
  ui.playCue(Cue::PassDoneCue);
}

// A report that repeats the one before it stands for the same sight of the
// count (two taps of one key after a use, say): its late reach runs back
// over the press before to where that press's reach began, so that the
// second tap keeps what the first kept. A report of another count reaches
// no further than the press before.
void reachBackOverRepeatedReport(TrainerState& state, uint8_t n, bool narrows) {
  if (narrows && n == state.lastReportedCount) {
    // The press before read once too.
    state.readsSincePress += state.lastReportReach + 1;
  }
  state.lastReportReach = state.readsSincePress;
}

// A press that could not open the game says so; one that could after the
// game refused it has access again.
void noteAccess(TrainerState& state, TrainerUi& ui, bool open) {
  state.gameAccess = open ? 1 : 0;
  if (open) return;
  ui.showStatus(texts::kNoGameAccess);
  ui.playCue(Cue::FailedCue);
}

// The new-search key forgets the search whether or not the game may be
// read; where it may not, the user still needs to hear why no press works.
void startNewSearch(TrainerState& state, TrainerUi& ui, GameMemory& memory) {
  forgetSearch(state, ui);
  const bool open = ScopedGameHandle(memory, state.gameProcess).isOpen();
  noteAccess(state, ui, open);
  if (!open) return;
  ui.showStatus(texts::kSearchCleared);
  ui.playCue(Cue::PassDoneCue);
}

}  // namespace

int32_t runHotkeyPass(TrainerState& state, TrainerUi& ui, GameMemory& memory,
                      int32_t hotkeyId) {
  if (state.gameFound == 0) {
    ui.showStatus(texts::kGameNotRunningOnHotkey);
    ui.playCue(Cue::FailedCue);
    return 0;
  }
  if (state.passBusy == 1) return 0;
  state.passBusy = 1;

  if (hotkeyId != 0 && hotkeyId == state.hotkeyIdNewSearch) {
    startNewSearch(state, ui, memory);
  } else if (const uint8_t n = reportedCount(state, hotkeyId); n != 0) {
    const int32_t before = state.candidateCount;
    const int32_t readsSincePress = state.readsSincePress;
    const int32_t reach = state.lastReportReach;
    const bool narrows = state.firstPassPending == 0 && !state.candidates.empty();
    reachBackOverRepeatedReport(state, n, narrows);
    const bool open = firstOrNarrowPass(state, ui, memory, n);
    noteAccess(state, ui, open);
    if (!open) {
      // A press that could not look reported nothing.
      state.readsSincePress = readsSincePress;
      state.lastReportReach = reach;
    } else {
      state.lastReportedCount = n;
      // A first pass reaches back over nothing: it reads the count as reported.
      if (!narrows) state.lastReportReach = 0;
      // Copies are locked once a press could split them no further.
      const bool unsplit = state.candidateCount == before;
      reportPass(state, ui, unsplit && readsAgreeOnCopies(state));
    }
  }

  state.passBusy = 0;
  return 1;
}
