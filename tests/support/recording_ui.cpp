#include "tests/support/recording_ui.h"

#include <algorithm>

#include "tests/support/gbk.h"

void RecordingUi::showStatus(std::string_view text) {
  calls.push_back("status " + gbkToUtf8(text));
  if (onStatus) onStatus();
}

void RecordingUi::playCue(Cue cue) {
  switch (cue) {
    case Cue::PassDoneCue:
      calls.push_back("cue PassDoneCue");
      return;
    case Cue::LockedCue:
      calls.push_back("cue LockedCue");
      return;
    case Cue::FailedCue:
      calls.push_back("cue FailedCue");
      return;
  }
  calls.push_back("cue " + std::to_string(static_cast<int>(cue)));
}

void RecordingUi::setTimerPeriod(Timer timer, int32_t periodMs) {
  if (timer == Timer::KeyRelease) return;
  std::string name = "timer " + std::to_string(static_cast<int>(timer));
  if (timer == Timer::Detection) name = "timer Detection";
  if (timer == Timer::Lock) name = "timer Lock";
  if (timer == Timer::Watch) name = "timer Watch";
  calls.push_back(name + " " + std::to_string(periodMs));
}

bool RecordingUi::keyDown(int32_t hotkeyId) {
  return std::find(keysDown.begin(), keysDown.end(), hotkeyId) != keysDown.end();
}
