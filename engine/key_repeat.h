// A held hotkey is one press. Windows 7 and later say so themselves for keys
// registered with MOD_NOREPEAT; Wine accepts the flag and still sends a
// WM_HOTKEY for every auto-repeat of the key (after the keyboard's repeat
// delay, up to a second, then many a second), so the messages are filtered
// here as well.
#pragma once

#include "engine/trainer_state.h"

// A message of the same hotkey less than this after the one before it, its
// key still down, continues a held key: longer than any keyboard's repeat
// delay.
inline constexpr uint32_t kKeyRepeatGapMs = 1000;

// Records a hotkey message by its identifier and the time the system gives it
// (milliseconds, any origin, wrapping); keyDown: its key is still held as the
// message is handled (a tap has been let go by then). True when the message
// only repeats a held key and is to be ignored.
bool isKeyRepeat(TrainerState& state, int32_t hotkeyId, uint32_t messageTimeMs, bool keyDown);
