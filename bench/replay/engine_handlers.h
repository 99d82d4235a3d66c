// The engine's handlers as the replay calls them: a hotkey message, and the
// tick of each timer that has a handler of the engine's. The detection timer
// has none here: the replayed game is found before the first press.
#pragma once

#include <cstdint>

#include "engine/trainer_state.h"

namespace replay {

using TickHandler = void (*)(TrainerState&, TrainerUi&, GameMemory&);

// The handler of the timer numbered `timer`, or nullptr.
TickHandler tickHandlerOf(size_t timer);

// A state as the window leaves it once the game was found: hotkeys
// registered with the identifiers hotkeyIdFor gives.
void startState(TrainerState& state);
int32_t hotkeyIdFor(uint8_t count);

}  // namespace replay
