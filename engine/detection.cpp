#include "engine/detection.h"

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

void onDetectionTick(TrainerState& state, TrainerUi& ui, ProcessList& processes) {
  // A tick queued before the game was found must not replace the held game.
  if (state.gameFound == 1) return;
  std::optional<ProcessRecord> game = holdListedGame(processes.listProcesses(), processes);
  if (!game) return;
  state.gameProcess = std::move(*game);
  ui.setTimerPeriod(Timer::时钟1, 0);
  ui.showStatus(texts::kGameRunning);
  state.gameFound = 1;
}

void onGameExited(TrainerState& state, TrainerUi& ui, ProcessList& processes) {
  if (state.gameFound == 0) return;
  // A pass keeps its list until it returns; the caller reports the exit again
  // once the pass is over.
  if (state.passBusy == 1) return;
  processes.releaseGame();
  ui.setTimerPeriod(Timer::时钟2, 0);
  state.candidates = CandidateList{};  // gives back the memory of a large first pass
  state.candidateCount = 0;
  state.firstPassPending = 1;
  state.gameFound = 0;
  state.gameProcess = ProcessRecord{};
  ui.showStatus(texts::kGameNotRunning);
  ui.setTimerPeriod(Timer::时钟1, kDetectPeriodMs);
}
