#include "engine/detection.h"

#include "resources/texts.h"

void onDetectionTick(TrainerState& state, TrainerUi& ui, ProcessList& processes) {
  const std::vector<ProcessRecord> snapshot = processes.listProcesses();
  // The last matching entry wins.
  for (const ProcessRecord& entry : snapshot) {
    if (entry.exeName == kGameImageName) state.gameProcess = entry;
  }
  if (state.gameProcess.pid != 0) {
    ui.setTimerPeriod(Timer::时钟1, 0);
    ui.showStatus(texts::kGameRunning);
    state.gameFound = 1;
  }
}
