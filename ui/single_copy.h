// One copy of the program at a time: a second one would find every hotkey
// taken and could never answer.
#pragma once

#include <windows.h>

#include "platform/win_handle.h"

class SingleCopy {
 public:
  // Claims the program's name in this session.
  SingleCopy();
  // False when another copy claimed it first.
  bool isFirst() const { return first_; }

 private:
  WinHandle claim_;
  bool first_ = false;
};

// Brings the main window of the copy that runs (or a box it shows) to the
// front, restored if it was minimised. Waits a little for a copy that is
// still starting; false when no such window appeared.
bool showRunningCopy(const wchar_t* windowClass);
