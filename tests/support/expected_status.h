// The RecordingUi entries the tests expect: a status line text as
// tests/support/expected_texts.txt states it, and the calls of the lock.
#pragma once

#include <string>
#include <vector>

#include "tests/support/expected_texts.h"

inline std::string expectedText(const char* name) {
  static const ExpectedTexts texts = ExpectedTexts::load();
  return texts.utf8(name);
}

// A status line with what follows the text (a count).
inline std::string statusCall(const char* name, const std::string& after = "") {
  return "status " + expectedText(name) + after;
}

// The status of the pass that is number in its search and leaves count
// candidates (not 1, which shows the lock instead).
inline std::string passStatusCall(int number, int count) {
  return "status " + expectedText("pass_number_before") + std::to_string(number) +
         expectedText("pass_number_after") +
         (count == 0 ? expectedText("no_results_left")
                     : expectedText("results_found") + std::to_string(count));
}

// Such a pass: its status, then the chime, or the failure cue where nothing
// is left.
inline std::vector<std::string> passCalls(int number, int count) {
  return {passStatusCall(number, count), count == 0 ? "cue FailedCue" : "cue PassDoneCue"};
}

// What the lock says as it engages: the lock timer started at its period, its cue, the
// status line.
inline std::vector<std::string> lockEngagedCalls() {
  return {"timer Lock 300", "cue LockedCue", statusCall("locked")};
}

// A pass that leaves one candidate: the lock engaging on it, whose cue and
// status are the pass's only ones.
inline std::vector<std::string> lockingPassCalls() { return lockEngagedCalls(); }
