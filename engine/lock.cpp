#include "engine/lock.h"

#include "engine/new_search.h"
#include "engine/scoped_game_handle.h"
#include "resources/texts.h"

void lockNitro(TrainerState&, TrainerUi& ui) {
  ui.setTimerPeriod(Timer::时钟2, kLockPeriodMs);
  ui.playCue(Cue::LockedCue);
  ui.showStatus(texts::kNitroLocked);
}

void onLockTick(TrainerState& state, TrainerUi& ui, GameMemory& memory) {
  if (state.candidates.empty()) return;
  ScopedGameHandle game(memory, state.gameProcess);
  if (!game.isOpen()) {
    // The address may still be right; only the access is gone.
    ui.setTimerPeriod(Timer::时钟2, 0);
    ui.showStatus(texts::kNoGameAccess);
    ui.playCue(Cue::FailedCue);
    return;
  }
  const int32_t address = state.candidates.front();
  // Read first: once the game has put other data there, a blind write would
  // change that data and keep the byte looking like nitro.
  const std::optional<uint8_t> held = memory.readByte(game.handle(), address);
  if (held && *held <= kHighestNitroCount && memory.writeByte(game.handle(), address, kLockValue)) {
    return;
  }
  forgetSearch(state, ui);
  ui.showStatus(texts::kNitroAddressLost);
  ui.playCue(Cue::FailedCue);
}
