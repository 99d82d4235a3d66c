// Forgetting a search: what the game's exit, a lock that lost its address and
// the new-search hotkey have in common.
#pragma once

#include "engine/trainer_state.h"

// Stops the lock timer, marks the lock disengaged and forgets what its ticks
// read.
void stopLock(TrainerState& state, TrainerUi& ui);

// Stops the lock and drops every candidate, so that the next count press runs
// a first pass. Tells the user nothing; each caller says why.
void forgetSearch(TrainerState& state, TrainerUi& ui);
