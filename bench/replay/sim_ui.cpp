#include "bench/replay/sim_ui.h"

namespace replay {

void SimUi::setTimerPeriod(Timer timer, int32_t periodMs) {
  const size_t slot = static_cast<size_t>(timer);
  if (slot >= kTimerSlots) return;
  TimerState& state = timers_[slot];
  if (state.periodMs > 0) state.ranMs += nowMs_ - state.startedMs;
  state.periodMs = periodMs;
  state.startedMs = nowMs_;
  state.dueMs = nowMs_ + periodMs;
}

int64_t SimUi::runningMs(size_t timer) const {
  const TimerState& state = timers_[timer];
  return state.ranMs + (state.periodMs > 0 ? nowMs_ - state.startedMs : 0);
}

}  // namespace replay
