// One hotkey press, from the message's identifier to what the user sees.
#pragma once

#include "engine/trainer_state.h"

// Called once after the hotkeys are registered.
void initPassState(TrainerState& state);

// Answers one hotkey message. A count press runs a first pass when none has
// read the game yet or no candidate is left, and narrows otherwise; a pass
// that cannot open the game changes no candidate and says so. The status of
// a pass names its number in the search beside the count; a pass that leaves
// no candidate says the next press searches afresh and sounds the failure
// cue; one that leaves a single candidate, or copies of the nitro it could
// not split (at most four, all reads alike, readsAgreeOnCopies), shows only
// the lock, which holds them all. The new-search hotkey forgets every
// candidate, and says so, or, where the game may not be opened, that it may
// not. Returns 0 when the game is not yet detected
// or a pass is already running, 1 otherwise (also for an unknown identifier).
int32_t runHotkeyPass(TrainerState& state, TrainerUi& ui, GameMemory& memory,
                      int32_t hotkeyId);
