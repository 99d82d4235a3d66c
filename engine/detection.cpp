#include "engine/detection.h"

#include "engine/forget_search.h"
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

}  // namespace

void onDetectionTick(TrainerState& state, TrainerUi& ui, ProcessList& processes,
                     GameMemory& memory) {
  // A tick queued before the game was found must not replace the held game.
  if (state.gameFound == 1) return;
  std::optional<ProcessRecord> game = holdListedGame(processes.listProcesses(), processes);
  if (!game) return;
  state.gameProcess = std::move(*game);
  ui.setTimerPeriod(Timer::Detection, 0);
  // The listing's open asks for little; a game run with more rights than this
  // program refuses the open the passes and the lock need. The game stays
  // held all the same, so that its exit is noticed.
  if (ScopedGameHandle(memory, state.gameProcess).isOpen()) {
    ui.showStatus(texts::kGameRunning);
  } else {
    ui.showStatus(texts::kNoGameAccess);
    ui.playCue(Cue::FailedCue);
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
  state.gameProcess = ProcessRecord{};
  ui.showStatus(texts::kGameNotRunning);
  ui.setTimerPeriod(Timer::Detection, kDetectPeriodMs);
}
