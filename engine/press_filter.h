// Which hotkey messages are presses. A press is what the player did: a key
// held down is one press however long it is held, and each tap is a press
// however soon it follows the one before.
//
// The messages alone cannot say so. Windows 7 and later send one WM_HOTKEY a
// press for keys registered with MOD_NOREPEAT; Wine and Proton accept the
// flag and still send one for every auto-repeat of a held key (X's repeat
// may even come as a release and a press at once). And a tap still reads as
// down while its message is handled: on Windows the finger is still on the
// key, under Wine the release reaches the system only through the window
// that has the focus, the game's. So a press is held from its message until
// its key has been seen up, over samples the window takes on a timer of its
// own (Timer::KeyRelease); a message of that key before then continues it.
#pragma once

#include "engine/trainer_state.h"

// How often the window samples the key of a held press: a tap's key is up
// again within a tenth of a second, and a second tap follows no sooner.
inline constexpr int32_t kKeySamplePeriodMs = 10;
// A key is let go once it has read up at samples this far apart, taken
// without a message of its key between them. The up between a release and a
// press of X's auto-repeat lasts no time, so no two samples see it; the up
// between two taps lasts tens of milliseconds at the least.
inline constexpr uint32_t kKeyLetGoMs = 10;

// A hotkey message: true when it is a new press, to be answered; false when
// it continues a press whose key has not been seen let go since. The press is
// held from then on, until recordKeySample sees its key let go.
bool takeNewPress(TrainerState& state, int32_t hotkeyId);

// A sample of the key of hotkeyId: down or not, at nowMs, the system's
// millisecond clock (any origin, wrapping). Ignored when no press of that key
// is held.
void recordKeySample(TrainerState& state, int32_t hotkeyId, bool down, uint32_t nowMs);

// True while a press of hotkeyId waits for its key to be let go.
bool pressHeld(const TrainerState& state, int32_t hotkeyId);
// True while any press does; the window samples until none does.
bool anyPressHeld(const TrainerState& state);
