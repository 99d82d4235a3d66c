#include "engine/trainer.h"

#include "engine/detection.h"
#include "engine/hotkey_pass.h"
#include "engine/lock.h"
#include "engine/press_filter.h"
#include "engine/watch.h"

const std::array<TimerStart, 2> kTimersFromStart = {{
    {Timer::Detection, kDetectPeriodMs},
    // The watch ticks for the whole run; a tick with nothing to watch returns.
    {Timer::Watch, kWatchPeriodMs},
}};

namespace {

// The identifiers the registrations handed out, 0 where one failed: the
// keys whose presses the filter holds.
std::array<int32_t, 4> registeredKeys(const TrainerState& state) {
  return {state.hotkeyId1, state.hotkeyId2, state.hotkeyId3, state.hotkeyIdNewSearch};
}

bool isRegisteredKey(const TrainerState& state, int32_t hotkeyId) {
  if (hotkeyId == 0) return false;
  for (const int32_t id : registeredKeys(state)) {
    if (hotkeyId == id) return true;
  }
  return false;
}

void sampleHeldKeys(TrainerState& state, TrainerUi& ui, uint32_t nowMs) {
  for (const int32_t id : registeredKeys(state)) {
    if (id != 0 && pressHeld(state, id)) recordKeySample(state, id, ui.keyDown(id), nowMs);
  }
  if (!anyPressHeld(state)) ui.setTimerPeriod(Timer::KeyRelease, 0);
}

}  // namespace

void startTrainer(TrainerState& state) {
  initPassState(state);
  state.trainerStarted = 1;
}

int32_t onHotkey(TrainerState& state, TrainerPorts ports, int32_t hotkeyId) {
  if (isRegisteredKey(state, hotkeyId)) {
    if (!takeNewPress(state, hotkeyId)) return 0;
    ports.ui.setTimerPeriod(Timer::KeyRelease, kKeySamplePeriodMs);
  }
  return runHotkeyPass(state, ports.ui, ports.memory, hotkeyId);
}

bool onTimerTick(TrainerState& state, TrainerPorts ports, Timer timer, uint32_t nowMs) {
  switch (timer) {
    case Timer::Detection:
      // A game found before start-up would be forgotten again by it.
      if (state.trainerStarted == 1) onDetectionTick(state, ports.ui, ports.processes, ports.memory);
      return true;
    case Timer::Lock:
      onLockTick(state, ports.ui, ports.memory);
      return true;
    case Timer::Watch:
      if (state.trainerStarted == 1) onWatchTick(state, ports.memory);
      return true;
    case Timer::KeyRelease:
      sampleHeldKeys(state, ports.ui, nowMs);
      return true;
    case Timer::HotkeyRetry:
      return false;
  }
  return false;
}

void onGameExit(TrainerState& state, TrainerPorts ports) {
  onGameExited(state, ports.ui, ports.processes);
}
