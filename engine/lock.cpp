#include "engine/lock.h"

#include <algorithm>
#include <string>
#include <utility>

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

// Part of the group stopped: how many, how many are still held, and whether
// those held are known to hold the nitro (they followed a use together).
void showPartLost(const TrainerState& state, TrainerUi& ui, size_t lost) {
  std::string status(texts::kLockedAddressesLost);
  status += std::to_string(lost);
  status += texts::kLockedAddressesLeft;
  status += std::to_string(state.candidates.size());
  status += state.lockProvenByUse == 1 ? texts::kLockedNitroLeftEnd
                                        : texts::kLockedMaybeNotNitroEnd;
  ui.showStatus(status);
  ui.playCue(Cue::FailedCue);
}

// What one locked address showed at a tick's read.
enum class Seen {
  Unreadable,  // its page is not reported readable, or its read failed
  Moved,       // a byte no held count, nor a copy a frame behind, can hold
  Held,        // its value is held as a count of the group
};

// A read that fails the address's own history may still be a copy's: one a
// frame behind shows what another address of the group read at the tick
// before, ahead of the lock's write. Only reads that fitted their own
// history count, so that a byte that stays where no count may go is not
// taken for its own lag.
bool lagsTheGroup(const std::vector<uint8_t>& readsBefore, size_t self, uint8_t value) {
  for (size_t other = 0; other < readsBefore.size(); ++other) {
    if (other != self && value <= kHighestNitroCount && readsBefore[other] == value) return true;
  }
  return false;
}

struct MemberRead {
  Seen seen = Seen::Unreadable;
  uint8_t value = kNoValue;
  bool lagging = false;
  // The byte held the lock's 3 before this read, so that a lower value is a
  // use (at the first tick it holds what the press read).
  bool wasFull = false;
};

MemberRead readMember(ReadableRegions& regions, const ScopedGameHandle& game, int32_t address,
                      CandidateHistory& history, const std::vector<uint8_t>& readsBefore,
                      size_t self) {
  // Asked before the read: a page that has become a guard page must not be
  // touched, and one that holds no readable bytes holds no nitro.
  if (!regions.isReadable(static_cast<uint32_t>(address))) return {};
  // Read first: once the game has put other data there, a blind write would
  // change that data and keep the byte looking like nitro.
  const std::optional<uint8_t> held = game.memory().readByte(game.handle(), address);
  if (!held) return {};
  const bool wasFull = history.last == kLockValue;
  CandidateHistory read = history;
  if (recordRead(read, *held)) {
    history = read;
    return {Seen::Held, *held, false, wasFull};
  }
  // The lag leaves the history as it was; the write puts 3 back in it.
  if (lagsTheGroup(readsBefore, self, *held)) return {Seen::Held, *held, true, wasFull};
  return {Seen::Moved, *held, false, wasFull};
}

// A copy's late read is no use of its own.
bool showsUse(const MemberRead& read) {
  return read.seen == Seen::Held && !read.lagging && read.wasFull && read.value < kLockValue;
}
bool showsFull(const MemberRead& read) { return read.seen == Seen::Held && read.value == kLockValue; }

// The values the group read before this tick's writes: the tick before's, or
// the press's where no tick has read yet (or a press changed the group).
std::vector<uint8_t> readsBeforeThisTick(const TrainerState& state) {
  if (state.lockedReads.size() == state.candidates.size()) return state.lockedReads;
  std::vector<uint8_t> reads;
  for (const CandidateHistory& history : state.candidateHistory) reads.push_back(history.last);
  return reads;
}

// The same counts through the same changes, the latest seen at most lag
// reads apart: a copy refreshed once a frame may show a change a read after
// its nitro (or, read first, before it), so that its reads need not be the
// nitro's read for read.
bool inStepWithin(const CandidateHistory& a, const CandidateHistory& b, uint8_t lag) {
  const int apart = static_cast<int>(a.readsSinceChange) - static_cast<int>(b.readsSinceChange);
  return a.last == b.last && a.before == b.before && a.changes == b.changes &&
         apart <= lag && -apart <= lag;
}

}  // namespace

bool readsAgreeOnCopies(const TrainerState& state) {
  const size_t count = state.candidates.size();
  if (count < 2 || count > kMostLockedCopies) return false;
  const std::vector<CandidateHistory>& history = state.candidateHistory;
  if (history.size() != count) return state.sharedHistory.changes >= kChangesSeenByCopies;
  const CandidateHistory& first = history.front();
  for (const CandidateHistory& each : history) {
    if (!inStepWithin(each, first, kCopyLagReads)) return false;
  }
  return first.changes >= kChangesSeenByCopies;
}

void lockNitro(TrainerState& state, TrainerUi& ui) {
  // A press that keeps the locked addresses leaves the writes to their beat.
  if (state.lockEngaged == 0) {
    ui.setTimerPeriod(Timer::Lock, kLockPeriodMs);
    state.lockEngaged = 1;
    state.lockAwaitsFollowers = 0;
    state.lockProvenByUse = 0;
  }
  // The press read every address; a lag is judged against that read.
  state.lockedReads.clear();
  ui.playCue(Cue::LockedCue);
  showLocked(state, ui);
}

void onLockTick(TrainerState& state, TrainerUi& ui, GameMemory& memory) {
  // Only an engaged lock writes: a timer message queued before the lock
  // stopped, or posted by another program, must not touch the game.
  if (state.lockEngaged == 0 || state.candidates.empty()) return;
  ScopedGameHandle game(memory, state.gameProcess);
  if (!game.isOpen()) {
    // The addresses may still be right; only the access is gone, or the game.
    stopLock(state, ui);
    state.lockCutOff = kCutOffUnopened;
    return;
  }
  CandidateList& candidates = state.candidates;
  std::vector<CandidateHistory>& history = state.candidateHistory;
  if (history.size() != candidates.size()) history.assign(candidates.size(), state.sharedHistory);
  const std::vector<uint8_t> readsBefore = readsBeforeThisTick(state);
  ReadableRegions regions(game);
  std::vector<MemberRead> reads;
  for (size_t i = 0; i < candidates.size(); ++i) {
    reads.push_back(readMember(regions, game, candidates[i], history[i], readsBefore, i));
  }
  ++state.readsSincePress;
  // The follow-up read comes before any write since the use it follows.
  if (state.lockAwaitsFollowers == 1) {
    for (MemberRead& read : reads) read.wasFull = true;
  }

  const bool anyUse = std::any_of(reads.begin(), reads.end(), showsUse);
  const bool anyFull = std::any_of(reads.begin(), reads.end(), showsFull);
  if (anyUse && anyFull && state.lockAwaitsFollowers == 0) {
    // The copies follow within a frame or two: read again before any write,
    // so that the game still refreshes them from a nitro it lowered.
    state.lockAwaitsFollowers = 1;
    ui.setTimerPeriod(Timer::Lock, kFollowUseMs);
    return;
  }
  const bool followUp = std::exchange(state.lockAwaitsFollowers, 0) == 1;
  if (followUp) ui.setTimerPeriod(Timer::Lock, kLockPeriodMs);

  const size_t before = candidates.size();
  std::vector<uint8_t> heldReads;
  bool onlyUnreadable = true;
  size_t kept = 0;
  for (size_t i = 0; i < before; ++i) {
    MemberRead& read = reads[i];
    // Given a lowered nitro to follow, a copy shows the use by now.
    const bool noCopy = followUp && anyUse && showsFull(read);
    if (read.seen != Seen::Unreadable) onlyUnreadable = false;
    if (read.seen != Seen::Held || noCopy ||
        !game.memory().writeByte(game.handle(), candidates[i], kLockValue)) {
      continue;
    }
    recordWrite(history[i], kLockValue);
    heldReads.push_back(read.lagging ? kNoValue : read.value);
    candidates[kept] = candidates[i];
    history[kept] = history[i];
    ++kept;
  }
  candidates.resize(kept);
  history.resize(kept);
  state.lockedReads = std::move(heldReads);
  state.candidateCount = static_cast<int32_t>(kept);
  // The addresses left showed this use together, two or more of them, or
  // followed it within the follow-up's frames: they hold the nitro.
  const size_t usesKept = static_cast<size_t>(std::count_if(
      reads.begin(), reads.end(), [&](const MemberRead& read) { return showsUse(read); }));
  if (anyUse && kept > 0 && usesKept >= kept && (kept >= 2 || followUp)) {
    state.lockProvenByUse = 1;
  }
  if (kept == before) return;
  if (kept > 0) {
    showPartLost(state, ui, before - kept);
    return;
  }
  forgetSearch(state, ui);
  if (onlyUnreadable) {
    // Every read failed: a game that is exiting looks so a moment before its
    // exit is reported. The detection tick tells which it was.
    state.lockCutOff = kCutOffUnread;
    return;
  }
  ui.showStatus(texts::kNitroAddressLost);
  ui.playCue(Cue::FailedCue);
}
