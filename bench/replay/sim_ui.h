// The window as the replay plays it: the last status and the cues, and each
// timer's period and next tick on the simulated clock. A timer given a
// period ticks one period later, and every period after that, until it is
// stopped or given a period again, as SetTimer's timers do.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/trainer_state.h"

namespace replay {

// Timers are numbered from 1 (Timer's values); slot 0 is unused.
inline constexpr size_t kTimerSlots = 8;

class SimUi final : public TrainerUi {
 public:
  explicit SimUi(const int64_t& nowMs) : nowMs_(nowMs) {}

  void showStatus(std::string_view text) override { status_ = text; }
  void playCue(Cue cue) override { ++cues_[static_cast<size_t>(cue)]; }
  void setTimerPeriod(Timer timer, int32_t periodMs) override;
  // The player taps each key: it is up again by the time it is sampled.
  bool keyDown(int32_t) override { return false; }

  const std::string& status() const { return status_; }
  int32_t period(size_t timer) const { return timers_[timer].periodMs; }
  int32_t period(Timer timer) const { return period(static_cast<size_t>(timer)); }
  int64_t dueMs(size_t timer) const { return timers_[timer].dueMs; }
  // Called as a tick is handled: the next one is one period on, unless the
  // handler gives the timer a period itself.
  void ticked(size_t timer) { timers_[timer].dueMs += timers_[timer].periodMs; }
  // Milliseconds each timer has run so far.
  int64_t runningMs(size_t timer) const;
  int cues(Cue cue) const { return cues_[static_cast<size_t>(cue)]; }

 private:
  struct TimerState {
    int32_t periodMs = 0;
    int64_t dueMs = 0;
    int64_t startedMs = 0;
    int64_t ranMs = 0;  // before the current start
  };
  const int64_t& nowMs_;
  std::string status_;
  std::array<int, 3> cues_{};
  std::array<TimerState, kTimerSlots> timers_{};
};

}  // namespace replay
