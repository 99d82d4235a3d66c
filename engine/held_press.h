// A hotkey press whose key has not yet been seen let go (press_filter.h).
#pragma once

#include <cstdint>

struct HeldPress {
  int32_t hotkeyId = 0;  // 0: no press held in this slot
  // The key has read up at every sample since upSinceMs, the first of them.
  bool upSeen = false;
  uint32_t upSinceMs = 0;
};
