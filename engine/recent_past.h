// What the watch saw of the whole scanned range before a first pass: for each
// byte, its latest value and a mark that says how it came there. The first
// pass takes a byte one below the reported count only where the byte came
// down from the count a moment ago (a late report), never where it simply
// stayed there, and it drops the bytes that moved as no nitro count can.
//
// A mark is one byte:
//   bits 0-3  reads since the byte's latest change, or since its first read,
//             at most kMarkAgeLimit;
//   bits 4-6  where it came from: the count it held before that change (0 to
//             3), kFromNoCount (a value above 3), kFromUnknown (the change, if
//             any, came before the first read), kUnread (no value held);
//   bit 7     rose to a value other than 3 since it last read 3 or above:
//             a count rises only by a restart, to 3.
// A fall by more than one rules nothing out here: until the first press the
// player has not looked, and two uses between two reads must not cost the
// nitro (the candidates' histories hold a fall to one a read, candidate_history.h).
// A byte that reads above 3 is memory the race has not taken (yet): it starts
// again from there rather than being ruled out for good, and so does one that
// reads 3, the value a count starts from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/candidate_history.h"

inline constexpr uint8_t kMarkAgeLimit = 15;
inline constexpr uint8_t kFromNoCount = 4;
inline constexpr uint8_t kFromUnknown = 5;
inline constexpr uint8_t kUnread = 6;
static_assert(kLateReportReads < kMarkAgeLimit, "a late report's reach must be told from long ago");

inline constexpr uint8_t makeMark(uint8_t from, uint8_t age, bool ruledOut) {
  return static_cast<uint8_t>((ruledOut ? 0x80 : 0) | (from << 4) | age);
}
inline constexpr uint8_t markAge(uint8_t mark) { return mark & 0x0F; }
inline constexpr uint8_t markFrom(uint8_t mark) { return (mark >> 4) & 0x07; }
inline constexpr bool markRuledOut(uint8_t mark) { return (mark & 0x80) != 0; }

inline constexpr uint8_t kUnreadMark = makeMark(kUnread, 0, false);

// The mark after one more read of value, where the read before gave last.
inline constexpr uint8_t nextMark(uint8_t mark, uint8_t last, uint8_t value) {
  if (markFrom(mark) == kUnread) {
    return makeMark(value > kHighestNitroCount ? kFromNoCount : kFromUnknown, 0, false);
  }
  if (value == last) {
    return markAge(mark) == kMarkAgeLimit ? mark : static_cast<uint8_t>(mark + 1);
  }
  if (value > kHighestNitroCount || last > kHighestNitroCount) {
    return makeMark(kFromNoCount, 0, false);
  }
  if (value == kHighestNitroCount) return makeMark(last, 0, false);
  return makeMark(last, 0, markRuledOut(mark) || value > last);
}

// Whether a first pass's report of n keeps a byte that reads value now, its
// mark taken after that read: one not ruled out that reads n, or n - 1 after
// coming down from n at most kLateReportReads reads ago (or, where no read
// before could tell, as long ago as that at most).
inline constexpr bool firstPassKeeps(uint8_t mark, uint8_t value, uint8_t n) {
  if (markRuledOut(mark)) return false;
  if (value == n) return true;
  const uint8_t from = markFrom(mark);
  return value + 1 == n && (from == n || from == kFromUnknown) &&
         markAge(mark) <= kLateReportReads;
}

class RecentPast {
 public:
  bool empty() const { return last_.empty(); }
  // Gives the memory back; the next read starts from nothing.
  void forget();

  // A read of the range, piece by piece: [offset, offset + size) of the
  // scanned range read as bytes. Pieces come in ascending order between
  // beginRead and endRead; what no piece covered was not read and is held as
  // unread.
  void beginRead(size_t rangeSize);
  void recordPiece(size_t offset, const uint8_t* bytes, size_t size);
  void endRead();

  // Whether a first pass's report of n keeps the byte at offset, which
  // reads value at the pass.
  bool keeps(size_t offset, uint8_t value, uint8_t n) const {
    const uint8_t mark = offset < last_.size() ? nextMark(marks_[offset], last_[offset], value)
                                               : nextMark(kUnreadMark, 0, value);
    return firstPassKeeps(mark, value, n);
  }

  uint8_t markAt(size_t offset) const { return marks_[offset]; }

 private:
  void markUnread(size_t from, size_t to);

  std::vector<uint8_t> last_;   // by offset in the scanned range
  std::vector<uint8_t> marks_;  // the same
  size_t readUpTo_ = 0;         // during a read: the end of the last piece
};
