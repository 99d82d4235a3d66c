#include "bench/replay/engine_handlers.h"

#include "engine/hotkey_pass.h"
#include "engine/lock.h"
#include "engine/press_filter.h"
#include "engine/watch.h"

namespace replay {

namespace {

constexpr int32_t kNewSearchId = 4;

struct TimerHandler {
  Timer timer;
  TickHandler tick;
};

constexpr TimerHandler kTimerHandlers[] = {
    {Timer::Lock, onLockTick},
    {Timer::Watch, [](TrainerState& state, TrainerUi&, GameMemory& memory) { onWatchTick(state, memory); }},
};

}  // namespace

TickHandler tickHandlerOf(size_t timer) {
  for (const TimerHandler& handler : kTimerHandlers) {
    if (static_cast<size_t>(handler.timer) == timer) return handler.tick;
  }
  return nullptr;
}

int32_t hotkeyIdFor(uint8_t count) { return count; }

void startState(TrainerState& state, TrainerUi& ui) {
  state.hotkeyId1 = hotkeyIdFor(1);
  state.hotkeyId2 = hotkeyIdFor(2);
  state.hotkeyId3 = hotkeyIdFor(3);
  state.hotkeyIdNewSearch = kNewSearchId;
  initPassState(state);
  // The watch ticks from the window's start-up on.
  ui.setTimerPeriod(Timer::Watch, kWatchPeriodMs);
  state.gameProcess = {1234, "nfs.dat", 1};
  state.gameFound = 1;
}

void pressHotkey(TrainerState& state, TrainerUi& ui, GameMemory& memory, int32_t hotkeyId,
                 int64_t nowMs) {
  if (!takeNewPress(state, hotkeyId)) return;
  runHotkeyPass(state, ui, memory, hotkeyId);
  // The player taps each key: the window's samples see it up from then on.
  const uint32_t sampledMs = static_cast<uint32_t>(nowMs);
  recordKeySample(state, hotkeyId, false, sampledMs);
  recordKeySample(state, hotkeyId, false, sampledMs + kKeyLetGoMs);
}

}  // namespace replay
