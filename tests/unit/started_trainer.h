// The trainer as start-up leaves it, for the tests that drive whole runs of
// passes through the engine's face: hotkeys registered, startTrainer run, the
// game's memory sixteen readable pages of zeros inside the scanned range.
#pragma once

#include <cstdint>

#include "engine/press_filter.h"
#include "engine/trainer.h"
#include "engine/trainer_state.h"
#include "tests/unit/fake_game_memory.h"

// Identifiers as the three registrations might hand them out.
inline constexpr int32_t kAlt1 = 0xC001;
inline constexpr int32_t kAlt2 = 0xC002;
inline constexpr int32_t kAlt3 = 0xC003;
inline constexpr int32_t kNewSearchKey = 0xC004;

inline constexpr uint32_t kGameMemoryStart = 0x02900000;
inline constexpr uint32_t kGamePageCount = 16;

inline void startTrainer(TrainerState& state, FakeGameMemory& memory) {
  memory.setPages(kGameMemoryStart, kGamePageCount, PageKind::Readable);
  state.hotkeyId1 = kAlt1;
  state.hotkeyId2 = kAlt2;
  state.hotkeyId3 = kAlt3;
  state.hotkeyIdNewSearch = kNewSearchKey;
  startTrainer(state);
}

// A player's tap of a key: its message, then the key release timer's two
// samples that see the key let go (the ui's keysDown left empty), so that
// the next message of the same key is a press of its own.
inline int32_t tap(TrainerState& state, TrainerPorts ports, int32_t hotkeyId) {
  const int32_t answer = onHotkey(state, ports, hotkeyId);
  for (const uint32_t sampleMs : {0u, kKeyLetGoMs}) {
    onTimerTick(state, ports, Timer::KeyRelease, sampleMs);
  }
  return answer;
}
