#include "engine/press_filter.h"

#include <algorithm>

namespace {

// The slot of hotkeyId's held press, or the end of the slots.
template <class Presses>
auto heldPressOf(Presses& presses, int32_t hotkeyId) {
  return std::find_if(presses.begin(), presses.end(), [&](const HeldPress& held) {
    return held.hotkeyId != 0 && held.hotkeyId == hotkeyId;
  });
}

}  // namespace

bool takeNewPress(TrainerState& state, int32_t hotkeyId) {
  const auto held = heldPressOf(state.heldPresses, hotkeyId);
  if (held != state.heldPresses.end()) {
    // Its key is down again, or still: an up seen before counts no more.
    held->upSeen = false;
    return false;
  }
  // Identifier 0 is no registered key: answered each time, never held.
  if (hotkeyId == 0) return true;
  // Every slot taken (more keys held at once than the state has hotkeys):
  // the press is answered and not held.
  for (HeldPress& slot : state.heldPresses) {
    if (slot.hotkeyId == 0) {
      slot = HeldPress{hotkeyId, false, 0};
      break;
    }
  }
  return true;
}

void recordKeySample(TrainerState& state, int32_t hotkeyId, bool down, uint32_t nowMs) {
  const auto held = heldPressOf(state.heldPresses, hotkeyId);
  if (held == state.heldPresses.end()) return;
  if (down) {
    held->upSeen = false;
  } else if (!held->upSeen) {
    held->upSeen = true;
    held->upSinceMs = nowMs;
  } else if (nowMs - held->upSinceMs >= kKeyLetGoMs) {
    // The difference wraps with the clock, so it holds across its turn.
    *held = HeldPress{};
  }
}

bool pressHeld(const TrainerState& state, int32_t hotkeyId) {
  return heldPressOf(state.heldPresses, hotkeyId) != state.heldPresses.end();
}

bool anyPressHeld(const TrainerState& state) {
  return std::any_of(state.heldPresses.begin(), state.heldPresses.end(),
                     [](const HeldPress& held) { return held.hotkeyId != 0; });
}
