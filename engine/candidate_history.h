// What the reads of one candidate have shown, held against what a nitro count
// can do: it is 0 to 3, and it moves only by a use (down one) or a restart
// (back to 3). A byte that does anything else is not the nitro.
#pragma once

#include <cstdint>

inline constexpr uint8_t kHighestNitroCount = 3;
// No value: before the first read, or no change seen yet.
inline constexpr uint8_t kNoValue = 0xFF;
// A player presses up to about 2 s after he saw the count, and now and then
// the count changes in between: a report of n also fits a byte that read n
// just before its latest change, if that change came at most this many reads
// ago (2 s of the watch's ticks) and after the press before, which reported
// what the player saw then.
inline constexpr uint8_t kLateReportReads = 8;

// The lowest value the first pass keeps for a report of n, n itself the
// highest. A late first report (the count was n, a use made it n - 1, then the
// player pressed) must still find the nitro: for n of 2 or 3 the bytes of
// n - 1 are kept too. Not for 1: bytes of 0 are a third of game memory or more.
inline constexpr uint8_t lowestFirstFind(uint8_t n) {
  return n >= 2 ? static_cast<uint8_t>(n - 1) : n;
}

struct CandidateHistory {
  uint32_t fingerprint = 0;        // of every value read, in order
  uint8_t last = kNoValue;         // the latest value read (or written by the lock)
  uint8_t before = kNoValue;       // the value before the latest change
  uint8_t readsSinceChange = 0;    // reads since that change, at most 255
  uint8_t changes = 0;             // changes seen, at most 255
  friend bool operator==(const CandidateHistory&, const CandidateHistory&) = default;
};

// Adds one value read; false when the byte can no longer be a nitro count,
// the history then being of no further use.
inline bool recordRead(CandidateHistory& history, uint8_t value) {
  if (value > kHighestNitroCount) return false;
  const uint8_t last = history.last;
  if (last != kNoValue && value != last && value + 1 != last && value != kHighestNitroCount) {
    return false;
  }
  history.fingerprint = (history.fingerprint ^ value) * 0x01000193u;
  if (last != kNoValue && value != last) {
    history.before = last;
    history.readsSinceChange = 0;
    if (history.changes != UINT8_MAX) ++history.changes;
  } else if (history.readsSinceChange != UINT8_MAX) {
    ++history.readsSinceChange;
  }
  history.last = value;
  return true;
}

// The lock wrote value over what its read before the write saw.
inline void recordWrite(CandidateHistory& history, uint8_t value) {
  if (history.last != value) {
    history.before = history.last;
    history.readsSinceChange = 0;
  }
  history.last = value;
}

// Reads were missed (the game could not be opened): the next read may follow
// any number of moves, so it is held only to the range of a count.
inline void forgetLastValue(CandidateHistory& history) { history.last = kNoValue; }

// A report of n fits: the byte reads n, or read n just before a change seen
// at most lateReads reads before the latest (kLateReportReads, or fewer
// where the press before came sooner).
inline bool fitsReport(const CandidateHistory& history, uint8_t n, uint8_t lateReads) {
  return history.last == n || (history.before == n && history.readsSinceChange <= lateReads);
}
