#include "engine/detection.h"

#include <algorithm>
#include <utility>

#include "engine/forget_search.h"
#include "engine/lock.h"
#include "engine/scoped_game_handle.h"
#include "resources/texts.h"

namespace {

// The listed game that opens as itself, taking the last one listed first, or
// nullopt with nothing held. An entry can name a process that has exited and
// whose identifier another process took before the open; the name read
// through the handle tells them apart.
std::optional<ProcessRecord> holdListedGame(const std::vector<ProcessRecord>& snapshot,
                                            ProcessList& processes) {
  for (auto entry = snapshot.rbegin(); entry != snapshot.rend(); ++entry) {
    if (entry->exeName != kGameImageName) continue;
    std::optional<ProcessRecord> held = processes.holdGame(entry->pid);
    if (held && held->exeName == kGameImageName) return held;
    processes.releaseGame();
  }
  return std::nullopt;
}

// Whether a snapshot lists the held game. An empty one is a failed
// snapshot, which says nothing. The held game's identifier goes to no other
// process while it is held.
bool stillListed(const std::vector<ProcessRecord>& snapshot, const ProcessRecord& game) {
  return snapshot.empty() ||
         std::any_of(snapshot.begin(), snapshot.end(), [&](const ProcessRecord& entry) {
           return entry.pid == game.pid && entry.exeName == kGameImageName;
         });
}

// A look at the found game: gone, access lost or given back, or a lock that
// stopped in silence to be told now.
void lookAtHeldGame(TrainerState& state, TrainerUi& ui, ProcessList& processes,
                    GameMemory& memory) {
  if (!stillListed(processes.listProcesses(), state.gameProcess)) {
    onGameExited(state, ui, processes);
    return;
  }
  const int32_t cutOff = std::exchange(state.lockCutOff, kNotCutOff);
  const bool open = ScopedGameHandle(memory, state.gameProcess).isOpen();
  if (!open) {
    if (state.gameAccess == 1 || cutOff != kNotCutOff) {
      // The addresses may still be right; the next press that may read the
      // game goes on from them.
      if (state.lockEngaged == 1) stopLock(state, ui);
      ui.showStatus(texts::kNoGameAccess);
      ui.playCue(Cue::FailedCue);
    }
    state.gameAccess = 0;
    return;
  }
  if (cutOff == kCutOffUnread) {
    ui.showStatus(texts::kNitroAddressLost);
    ui.playCue(Cue::FailedCue);
  } else if (state.gameAccess == 0 || cutOff == kCutOffUnopened) {
    ui.showStatus(texts::kGameRunning);
  }
  state.gameAccess = 1;
}

}  // namespace

void onDetectionTick(TrainerState& state, TrainerUi& ui, ProcessList& processes,
                     GameMemory& memory) {
  // Nothing is looked at inside a pass: its list is its own until it returns.
  if (state.passBusy == 1) return;
  if (state.gameFound == 1) {
    lookAtHeldGame(state, ui, processes, memory);
    return;
  }
  std::optional<ProcessRecord> game = holdListedGame(processes.listProcesses(), processes);
  if (!game) return;
  state.gameProcess = std::move(*game);
  // The listing's open asks for little; a game run with more rights than this
  // program refuses the open the passes and the lock need. The game stays
  // held all the same, so that its exit is noticed.
  if (ScopedGameHandle(memory, state.gameProcess).isOpen()) {
    ui.showStatus(texts::kGameRunning);
    state.gameAccess = 1;
  } else {
    ui.showStatus(texts::kNoGameAccess);
    ui.playCue(Cue::FailedCue);
    state.gameAccess = 0;
  }
  state.gameFound = 1;
}

void onGameExited(TrainerState& state, TrainerUi& ui, ProcessList& processes) {
  if (state.gameFound == 0) return;
  // A pass keeps its list until it returns; the caller reports the exit again
  // once the pass is over.
  if (state.passBusy == 1) return;
  processes.releaseGame();
  forgetSearch(state, ui);
  state.gameFound = 0;
  state.gameAccess = 0;
  state.lockCutOff = kNotCutOff;
  state.gameProcess = ProcessRecord{};
  ui.showStatus(texts::kGameNotRunning);
  ui.setTimerPeriod(Timer::Detection, kDetectPeriodMs);
}
