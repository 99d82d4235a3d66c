#include "bench/replay/engine_handlers.h"

#include "engine/trainer.h"
#include "engine/watch.h"

namespace replay {

namespace {

constexpr int32_t kNewSearchId = 4;
constexpr ProcessRecord kReplayedGame = {1234, "nfs.dat", 1};

// The replayed game runs for the whole replay, and nothing else does.
class ReplayedGameOnly final : public ProcessList {
 public:
  std::vector<ProcessRecord> listProcesses() override { return {kReplayedGame}; }
  std::optional<ProcessRecord> holdGame(int32_t pid) override {
    if (pid != kReplayedGame.pid) return std::nullopt;
    return kReplayedGame;
  }
  void releaseGame() override {}
};

TrainerPorts portsOf(TrainerUi& ui, GameMemory& memory) {
  static ReplayedGameOnly processes;  // holds nothing: every call answers the same
  return {ui, memory, processes};
}

}  // namespace

int32_t hotkeyIdFor(uint8_t count) { return count; }

void startState(TrainerState& state, TrainerUi& ui) {
  state.hotkeyId1 = hotkeyIdFor(1);
  state.hotkeyId2 = hotkeyIdFor(2);
  state.hotkeyId3 = hotkeyIdFor(3);
  state.hotkeyIdNewSearch = kNewSearchId;
  startTrainer(state);
  ui.setTimerPeriod(Timer::Watch, kWatchPeriodMs);
  state.gameProcess = kReplayedGame;
  state.gameFound = 1;
}

bool runsTimer(size_t timer) {
  const Timer which = static_cast<Timer>(timer);
  return which == Timer::Detection || which == Timer::Lock || which == Timer::Watch ||
         which == Timer::KeyRelease;
}

void tickTimer(TrainerState& state, TrainerUi& ui, GameMemory& memory, size_t timer,
               int64_t nowMs) {
  onTimerTick(state, portsOf(ui, memory), static_cast<Timer>(timer), static_cast<uint32_t>(nowMs));
}

void pressHotkey(TrainerState& state, TrainerUi& ui, GameMemory& memory, int32_t hotkeyId) {
  onHotkey(state, portsOf(ui, memory), hotkeyId);
}

}  // namespace replay
