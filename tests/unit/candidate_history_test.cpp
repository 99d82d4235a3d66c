// The rules a nitro count keeps, read by read: which moves a candidate may
// make, and which reports fit it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/candidate_history.h"

namespace {

// The history of the given reads; false when one of them broke the rules.
bool readAll(CandidateHistory& history, const std::vector<uint8_t>& values) {
  for (const uint8_t value : values) {
    if (!recordRead(history, value)) return false;
  }
  return true;
}

TEST(CandidateHistory, EveryMoveFromEveryCount) {
  struct Case {
    uint8_t from;
    uint8_t to;
    bool fits;
  };
  // Unchanged, one used, or back to 3 after a restart; nothing else.
  const std::vector<Case> cases = {
      {3, 3, true},  {3, 2, true},  {3, 1, false}, {3, 0, false}, {3, 4, false},
      {2, 2, true},  {2, 1, true},  {2, 3, true},  {2, 0, false}, {2, 4, false},
      {1, 1, true},  {1, 0, true},  {1, 3, true},  {1, 2, false}, {1, 5, false},
      {0, 0, true},  {0, 3, true},  {0, 1, false}, {0, 2, false}, {0, 255, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    CandidateHistory history;
    ASSERT_TRUE(recordRead(history, c.from));
    EXPECT_EQ(recordRead(history, c.to), c.fits);
  }
}

TEST(CandidateHistory, FirstReadIsHeldOnlyToTheRangeOfACount) {
  for (int value = 0; value < 256; ++value) {
    CandidateHistory history;
    EXPECT_EQ(recordRead(history, static_cast<uint8_t>(value)), value <= 3) << value;
  }
}

// After reads were missed (the game could not be opened), any number of
// moves may lie between the last read and the next.
TEST(CandidateHistory, AfterMissedReadsAnyCountFits) {
  CandidateHistory history;
  ASSERT_TRUE(readAll(history, {3, 3}));
  forgetLastValue(history);
  EXPECT_TRUE(recordRead(history, 1)) << "two uses while nothing was read";
  EXPECT_FALSE(recordRead(history, 2)) << "then the rules hold again";
  CandidateHistory other;
  forgetLastValue(other);
  EXPECT_FALSE(recordRead(other, 4));
}

TEST(CandidateHistory, ReportsThatFit) {
  struct Case {
    const char* name;
    std::vector<uint8_t> reads;
    uint8_t reported;
    bool fits;
  };
  const std::vector<Case> cases = {
      {"reads the count", {3, 3, 2}, 2, true},
      {"reads another count, never changed", {2, 2, 2}, 3, false},
      {"read the count just before a use", {3, 3, 2}, 3, true},
      {"read the count just before a restart", {1, 1, 3}, 1, true},
      {"read the count before a use seen 8 reads before the latest",
       {3, 2, 2, 2, 2, 2, 2, 2, 2, 2}, 3, true},
      {"read the count before a use seen 9 reads before the latest",
       {3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, 3, false},
      {"read the count two changes ago", {3, 2, 1}, 3, false},
      {"the count before the latest change was another", {3, 2, 1}, 3, false},
      {"never read the count", {3, 2, 2}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CandidateHistory history;
    ASSERT_TRUE(readAll(history, c.reads));
    EXPECT_EQ(fitsReport(history, c.reported, kLateReportReads), c.fits);
  }
}

// The press before came 2 reads ago: a change seen at its read or before was
// there for the player to see at that press.
TEST(CandidateHistory, ALateReportReachesNoFurtherThanThePressBefore) {
  struct Case {
    const char* name;
    std::vector<uint8_t> reads;
    bool fits;
  };
  // The last three reads: the press before, the watch, this press.
  const std::vector<Case> cases = {
      {"changed at this press", {3, 3, 3, 2}, true},
      {"changed at the watch between", {3, 3, 2, 2}, true},
      {"changed at the press before", {3, 2, 2, 2}, false},
      {"changed before the press before", {3, 2, 2, 2, 2}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CandidateHistory history;
    ASSERT_TRUE(readAll(history, c.reads));
    EXPECT_EQ(fitsReport(history, 3, 1), c.fits);
  }
}

// Copies are told apart by the values they read; the fingerprint follows
// every read, the same values in another order included.
TEST(CandidateHistory, EqualHistoriesOnlyForEqualReads) {
  CandidateHistory a, b, c, d;
  ASSERT_TRUE(readAll(a, {3, 3, 2, 2, 1}));
  ASSERT_TRUE(readAll(b, {3, 3, 2, 2, 1}));
  ASSERT_TRUE(readAll(c, {3, 2, 2, 2, 1}));
  ASSERT_TRUE(readAll(d, {3, 3, 3, 2, 1}));
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_NE(a, d);
  EXPECT_EQ(a.changes, 2);
}

// The lock's write of 3 is a change like a restart: a report of the count
// its read saw just before still fits, a moment later.
TEST(CandidateHistory, TheLocksWriteIsRememberedAsAChange) {
  CandidateHistory history;
  ASSERT_TRUE(readAll(history, {3, 2}));
  recordWrite(history, 3);
  EXPECT_EQ(history.last, 3);
  EXPECT_TRUE(recordRead(history, 3));
  EXPECT_TRUE(fitsReport(history, 2, kLateReportReads));
  EXPECT_TRUE(fitsReport(history, 3, kLateReportReads));
  EXPECT_FALSE(fitsReport(history, 1, kLateReportReads));
  EXPECT_FALSE(recordRead(history, 1)) << "after the lock's 3, only 3 or 2";
}

}  // namespace
