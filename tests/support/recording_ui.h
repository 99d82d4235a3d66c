// A TrainerUi that writes down every call in order, status texts as UTF-8,
// so a test compares the whole sequence with what the user should see. The
// engine's unit tests and the tests over a live stand-in use it alike.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/trainer_state.h"

class RecordingUi final : public TrainerUi {
 public:
  // Entries read "status <text>", "cue PassDoneCue", "timer Lock 300". The
  // key release timer's periods are left out: they follow every press, and
  // the press filter's own tests hold them.
  std::vector<std::string> calls;
  // The hotkey identifiers whose keys read as down; none by default, as
  // after a tap.
  std::vector<int32_t> keysDown;
  // Run after each showStatus is recorded, to dispatch work from inside a pass.
  std::function<void()> onStatus;

  void showStatus(std::string_view text) override;
  void playCue(Cue cue) override;
  void setTimerPeriod(Timer timer, int32_t periodMs) override;
  bool keyDown(int32_t hotkeyId) override;
};
