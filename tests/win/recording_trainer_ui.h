// A TrainerUi without a window, for the tests that run engine handlers over a
// live stand-in: it keeps every status, every cue and each timer's last period.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/trainer_state.h"

class RecordingTrainerUi final : public TrainerUi {
 public:
  std::vector<std::string> statuses;  // code page 936, as the engine gives them
  std::vector<Cue> cues;
  std::map<Timer, int32_t> periods;  // a timer never set has no entry

  void showStatus(std::string_view text) override { statuses.emplace_back(text); }
  void playCue(Cue cue) override { cues.push_back(cue); }
  void setTimerPeriod(Timer timer, int32_t periodMs) override { periods[timer] = periodMs; }

  void clear() {
    statuses.clear();
    cues.clear();
    periods.clear();
  }
};
