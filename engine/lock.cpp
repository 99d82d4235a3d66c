#include "engine/lock.h"

#include <string>

#include "engine/forget_search.h"
#include "engine/readable_memory.h"
#include "engine/scoped_game_handle.h"
#include "resources/texts.h"

namespace {

void showLocked(TrainerState& state, TrainerUi& ui) {
  if (state.candidates.size() == 1) {
    ui.showStatus(texts::kNitroLocked);
    return;
  }
  std::string status(texts::kNitroLockedCopies);
  status += std::to_string(state.candidates.size());
  status += texts::kNitroLockedCopiesEnd;
  ui.showStatus(status);
}

// One locked address at the tick's read: true when it was held at 3.
bool holdAddress(ReadableRegions& regions, const ScopedGameHandle& game, int32_t address,
                 CandidateHistory& history) {
  // Asked before the read: a page that has become a guard page must not be
  // touched, and one that holds no readable bytes holds no nitro.
  if (!regions.isReadable(static_cast<uint32_t>(address))) return false;
  // Read first: once the game has put other data there, a blind write would
  // change that data and keep the byte looking like nitro. After the lock's
  // own 3 a nitro count reads 3, or 2 after a use.
  const std::optional<uint8_t> held = game.memory().readByte(game.handle(), address);
  if (!held || !recordRead(history, *held)) return false;
  if (!game.memory().writeByte(game.handle(), address, kLockValue)) return false;
  recordWrite(history, kLockValue);
  return true;
}

}  // namespace

bool readsAgreeOnCopies(const TrainerState& state) {
  const size_t count = state.candidates.size();
  if (count < 2 || count > kMostLockedCopies) return false;
  const std::vector<CandidateHistory>& history = state.candidateHistory;
  if (history.size() != count) return state.sharedHistory.changes >= kChangesSeenByCopies;
  for (const CandidateHistory& each : history) {
    if (each != history.front()) return false;
  }
  return history.front().changes >= kChangesSeenByCopies;
}

void lockNitro(TrainerState& state, TrainerUi& ui) {
  // A press that keeps the locked addresses leaves the writes to their beat.
  if (state.lockEngaged == 0) {
    ui.setTimerPeriod(Timer::Lock, kLockPeriodMs);
    state.lockEngaged = 1;
  }
  ui.playCue(Cue::LockedCue);
  showLocked(state, ui);
}

void onLockTick(TrainerState& state, TrainerUi& ui, GameMemory& memory) {
  if (state.candidates.empty()) return;
  ScopedGameHandle game(memory, state.gameProcess);
  if (!game.isOpen()) {
    // The addresses may still be right; only the access is gone.
    stopLock(state, ui);
    ui.showStatus(texts::kNoGameAccess);
    ui.playCue(Cue::FailedCue);
    return;
  }
  CandidateList& candidates = state.candidates;
  std::vector<CandidateHistory>& history = state.candidateHistory;
  if (history.size() != candidates.size()) history.assign(candidates.size(), state.sharedHistory);
  const size_t before = candidates.size();
  ReadableRegions regions(game);
  size_t kept = 0;
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (!holdAddress(regions, game, candidates[i], history[i])) continue;
    candidates[kept] = candidates[i];
    history[kept] = history[i];
    ++kept;
  }
  ++state.readsSincePress;
  if (kept == before) return;
  candidates.resize(kept);
  history.resize(kept);
  state.candidateCount = static_cast<int32_t>(kept);
  if (kept > 0) {
    // A copy that went its own way stops; the others are still held.
    showLocked(state, ui);
    return;
  }
  forgetSearch(state, ui);
  ui.showStatus(texts::kNitroAddressLost);
  ui.playCue(Cue::FailedCue);
}
