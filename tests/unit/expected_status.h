// The RecordingUi entry of a status line text as tests/support/expected_texts.txt
// states it, with what follows the text (a count).
#pragma once

#include <string>

#include "tests/support/expected_texts.h"

inline std::string statusCall(const char* name, const std::string& after = "") {
  static const ExpectedTexts texts = ExpectedTexts::load();
  return "status " + texts.utf8(name) + after;
}
