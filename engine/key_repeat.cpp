#include "engine/key_repeat.h"

bool isKeyRepeat(TrainerState& state, int32_t hotkeyId, uint32_t messageTimeMs, bool keyDown) {
  // The difference wraps with the clock, so it holds across its turn.
  const bool repeat = keyDown && state.lastHotkeyId != 0 && hotkeyId == state.lastHotkeyId &&
                      messageTimeMs - state.lastHotkeyTimeMs < kKeyRepeatGapMs;
  state.lastHotkeyId = hotkeyId;
  state.lastHotkeyTimeMs = messageTimeMs;
  return repeat;
}
