#include "engine/lock.h"

#include "engine/game_session.h"
#include "resources/texts.h"

void lockNitro(TrainerState&, TrainerUi& ui) {
  ui.setTimerPeriod(Timer::时钟2, kLockPeriodMs);
  ui.playCue(Cue::LockedCue);
  ui.showStatus(texts::kNitroLocked);
}

void onLockTick(TrainerState& state, GameMemory& memory) {
  if (state.candidates.empty()) return;
  GameSession game(memory, state.gameProcess);
  // A write through a failed open could only fail too; the next tick retries.
  if (game.isOpen()) memory.writeByte(game.handle(), state.candidates.front(), kLockValue);
}
