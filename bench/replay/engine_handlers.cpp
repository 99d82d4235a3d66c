#include "bench/replay/engine_handlers.h"

#include "engine/hotkey_pass.h"
#include "engine/key_repeat.h"
#include "engine/lock.h"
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
  // The player taps each key: it is up again by the time the message is handled.
  if (isKeyRepeat(state, hotkeyId, static_cast<uint32_t>(nowMs), false)) return;
  runHotkeyPass(state, ui, memory, hotkeyId);
}

}  // namespace replay
