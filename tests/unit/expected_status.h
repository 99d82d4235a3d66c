// The RecordingUi entries the engine's tests expect: a status line text as
// tests/support/expected_texts.txt states it, and the calls of the lock.
#pragma once

#include <string>
#include <vector>

#include "tests/support/expected_texts.h"

// A status line with what follows the text (a count).
inline std::string statusCall(const char* name, const std::string& after = "") {
  static const ExpectedTexts texts = ExpectedTexts::load();
  return "status " + texts.utf8(name) + after;
}

// What the lock says as it engages: 时钟2 started at its period, its cue, the
// status line.
inline std::vector<std::string> lockEngagedCalls() {
  return {"timer 时钟2 300", "cue LockedCue", statusCall("locked")};
}

// A pass that leaves one candidate: the count and the pass's chime, then the
// lock engaging on it.
inline std::vector<std::string> lockingPassCalls() {
  std::vector<std::string> calls = {statusCall("results_found", "1"), "cue PassDoneCue"};
  const std::vector<std::string> lock = lockEngagedCalls();
  calls.insert(calls.end(), lock.begin(), lock.end());
  return calls;
}
