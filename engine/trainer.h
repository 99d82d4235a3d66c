// The engine's one face. The window drives the engine through these calls
// and nothing else, and so do the replay over recorded memory and the tests'
// fixtures; each handler behind them stays callable on its own for the
// tests of that handler.
//
// A driver:
//   - starts the detection and the watch timers with its window, at the
//     periods of kTimersFromStart (their ticks before startTrainer do
//     nothing);
//   - calls startTrainer once its start-up has the hotkeys' identifiers to
//     come in state (the window calls it before it registers them, so that
//     detection runs behind the registration's failure box);
//   - hands every hotkey message to onHotkey;
//   - hands every tick of every Timer to onTimerTick (the engine's own
//     timers go to their handlers; the others answer false);
//   - calls onGameExit when the held game's process has ended.
// Each call runs to its end before the next one starts.
#pragma once

#include <array>
#include <cstdint>

#include "engine/trainer_ports.h"
#include "engine/trainer_state.h"

struct TimerStart {
  Timer timer;
  int32_t periodMs;
};

// The timers that run from the window's creation on; the engine starts and
// stops the others itself, through TrainerUi::setTimerPeriod.
extern const std::array<TimerStart, 2> kTimersFromStart;

// Start-up: the pass state (initPassState), after which the timers' ticks
// count.
void startTrainer(TrainerState& state);

// A hotkey message with its identifier. A message of a report or the
// new-search key is first held against the press it may continue
// (press_filter.h): a key still held since its last press answers 0 and
// changes nothing; a new press starts the key release timer, so that its
// key's let-go is seen, and runs the pass (hotkey_pass.h), whose result it
// returns. Any other identifier goes to the pass as it is.
int32_t onHotkey(TrainerState& state, TrainerPorts ports, int32_t hotkeyId);

// A tick of timer at nowMs, the system's millisecond clock (any origin,
// wrapping). The table from timer to handler:
//   Detection   onDetectionTick (detection.h), once started
//   Lock        onLockTick (lock.h)
//   Watch       onWatchTick (watch.h), once started
//   KeyRelease  a sample of each held press's key (TrainerUi::keyDown), the
//               timer stopped once none is held (press_filter.h)
// False for a timer the engine does not run (the hotkey retry timer is the
// window's own), which the tick leaves to its driver.
bool onTimerTick(TrainerState& state, TrainerPorts ports, Timer timer, uint32_t nowMs);

// The held game's process has ended (onGameExited, detection.h).
void onGameExit(TrainerState& state, TrainerPorts ports);
