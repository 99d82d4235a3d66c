#include "bench/replay/engine_handlers.h"

#include "engine/hotkey_pass.h"
#include "engine/lock.h"

namespace replay {

namespace {

constexpr int32_t kNewSearchId = 4;

struct TimerHandler {
  Timer timer;
  TickHandler tick;
};

constexpr TimerHandler kTimerHandlers[] = {
    {Timer::时钟2, onLockTick},
};

}  // namespace

TickHandler tickHandlerOf(size_t timer) {
  for (const TimerHandler& handler : kTimerHandlers) {
    if (static_cast<size_t>(handler.timer) == timer) return handler.tick;
  }
  return nullptr;
}

int32_t hotkeyIdFor(uint8_t count) { return count; }

void startState(TrainerState& state) {
  state.hotkeyId1 = hotkeyIdFor(1);
  state.hotkeyId2 = hotkeyIdFor(2);
  state.hotkeyId3 = hotkeyIdFor(3);
  state.hotkeyIdNewSearch = kNewSearchId;
  initPassState(state);
  state.gameProcess = {1234, "nfs.dat", 1};
  state.gameFound = 1;
}

}  // namespace replay
