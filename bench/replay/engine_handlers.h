// The engine's handlers as the replay calls them, in the window's place: its
// start-up, a hotkey message, and the tick of each timer that has a handler
// of the engine's. The detection timer has none here: the replayed game is
// found before the first press.
#pragma once

#include <cstdint>

#include "engine/trainer_state.h"

namespace replay {

using TickHandler = void (*)(TrainerState&, TrainerUi&, GameMemory&);

// The handler of the timer numbered `timer`, or nullptr.
TickHandler tickHandlerOf(size_t timer);

// The state as the window leaves it once the game was found: hotkeys
// registered with the identifiers hotkeyIdFor gives, and the timers the
// window starts at its start-up running.
void startState(TrainerState& state, TrainerUi& ui);
int32_t hotkeyIdFor(uint8_t count);

// A hotkey message as the window hands it on, at the clock's time.
void pressHotkey(TrainerState& state, TrainerUi& ui, GameMemory& memory, int32_t hotkeyId,
                 int64_t nowMs);

}  // namespace replay
