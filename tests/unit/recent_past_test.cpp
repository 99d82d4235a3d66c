// The recent past read piece by piece: the block loop that skips still bytes
// 16 at a time must give every byte the mark its reads give one by one, and
// a byte no piece covered holds no value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/recent_past.h"
#include "tests/support/prng.h"

namespace {

// One byte's reads, one at a time: the rule the block loop must agree with.
struct ByteReads {
  uint8_t last = 0;
  uint8_t mark = kUnreadMark;
  void read(uint8_t value) {
    mark = nextMark(mark, last, value);
    last = value;
  }
  void unread() { mark = kUnreadMark; }
};

// Game-like bytes: mostly still (so that most blocks of 16 hold still
// throughout), some counts moving, some other values.
uint8_t nextValue(Prng& prng, uint8_t value) {
  const uint32_t roll = prng.below(1000);
  if (roll < 985) return value;
  if (roll < 992) return value > 0 && value <= kHighestNitroCount ? value - 1 : 3;
  if (roll < 996) return static_cast<uint8_t>(prng.below(4));
  return static_cast<uint8_t>(prng.below(256));
}

TEST(RecentPast, PiecesGiveEachByteTheMarkOfItsOwnReads) {
  constexpr size_t kRange = 1000;
  struct Case {
    const char* name;
    size_t offset;  // of the one piece read each time
    size_t size;
  };
  // Pieces that start and end off the 16-byte blocks, and the whole range.
  const std::vector<Case> cases = {
      {"the whole range", 0, kRange},
      {"a piece off the blocks at both ends", 7, 500},
      {"a piece shorter than a block", 300, 9},
      {"a piece up to the end", 613, kRange - 613},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prng prng(7);
    std::vector<uint8_t> game(kRange);
    for (uint8_t& b : game) b = static_cast<uint8_t>(prng.below(6));
    std::vector<ByteReads> expected(kRange);
    RecentPast past;
    for (int read = 0; read < 60; ++read) {
      for (uint8_t& b : game) b = nextValue(prng, b);
      // Once the piece is not read at all: every byte goes unread.
      const bool skipped = read == 5;
      past.beginRead(kRange);
      if (!skipped) past.recordPiece(c.offset, game.data() + c.offset, c.size);
      past.endRead();
      for (size_t i = 0; i < kRange; ++i) {
        const bool inPiece = !skipped && i >= c.offset && i < c.offset + c.size;
        if (inPiece) {
          expected[i].read(game[i]);
        } else {
          expected[i].unread();
        }
      }
      for (size_t i = 0; i < kRange; ++i) {
        ASSERT_EQ(past.markAt(i), expected[i].mark)
            << "byte " << i << " after read " << read << " (value " << int{game[i]} << ")";
      }
    }
  }
}

// A read that gave no piece leaves every byte without a value, so that the
// next read starts it; forgetting gives the memory back.
TEST(RecentPast, UnreadAndForgottenBytesStartAgain) {
  RecentPast past;
  EXPECT_TRUE(past.empty());
  const std::vector<uint8_t> stayed(64, 2);
  for (int read = 0; read < kLateReportReads + 2; ++read) {
    past.beginRead(stayed.size());
    past.recordPiece(0, stayed.data(), stayed.size());
    past.endRead();
  }
  EXPECT_FALSE(past.keeps(10, 2, 3)) << "stayed one below the count";
  past.beginRead(stayed.size());
  past.recordPiece(0, stayed.data(), 32);
  past.endRead();
  EXPECT_FALSE(past.keeps(10, 2, 3));
  EXPECT_TRUE(past.keeps(40, 2, 3)) << "not read last time: it may have come down meanwhile";
  past.forget();
  EXPECT_TRUE(past.empty());
  EXPECT_TRUE(past.keeps(10, 2, 3)) << "nothing known any more";
}

}  // namespace
