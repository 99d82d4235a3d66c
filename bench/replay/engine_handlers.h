// The engine driven as the window drives it (engine/trainer.h), in the
// window's place: its start-up, a hotkey message, and the tick of each timer
// the engine runs. The detection timer does not run here: the replayed game
// is found before the first press.
#pragma once

#include <cstdint>

#include "engine/trainer_state.h"

namespace replay {

// The state as the window leaves it once the game was found: hotkeys
// registered with the identifiers hotkeyIdFor gives, and the watch timer
// running, as from the window's start-up.
void startState(TrainerState& state, TrainerUi& ui);
int32_t hotkeyIdFor(uint8_t count);

// True for a timer, by its number, whose ticks the engine handles.
bool runsTimer(size_t timer);
// A tick of that timer at the clock's time.
void tickTimer(TrainerState& state, TrainerUi& ui, GameMemory& memory, size_t timer,
               int64_t nowMs);

// A hotkey message as the window hands it on.
void pressHotkey(TrainerState& state, TrainerUi& ui, GameMemory& memory, int32_t hotkeyId);

}  // namespace replay
