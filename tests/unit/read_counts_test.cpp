// The passes read memory in few, large reads: under Wine every read call
// costs tens of microseconds whatever its length.
#include <gtest/gtest.h>

#include "engine/scan.h"
#include "tests/unit/fake_game_memory.h"
#include "tests/unit/reference_scan.h"
#include "tests/unit/test_support.h"

namespace {

constexpr uint32_t kPage = kFakePageSize;
constexpr uint32_t kRangePages = kScanLength / kPage + 1;  // the last scanned byte opens a page

int64_t reads(const FakeGameMemory& memory) {
  return memory.calls.readByte + memory.calls.readBlock;
}

TEST(ReadCounts, FirstPassOverFullyReadableRangeMakesAFewHundredReads) {
  for (const ReadRules rules : {ReadRules::Windows, ReadRules::Wine}) {
    for (const bool queriesFail : {false, true}) {
      SCOPED_TRACE(std::string(rulesName(rules)) + (queriesFail ? ", queries fail" : ""));
      FakeGameMemory memory(rules);
      memory.setPages(kScanBase, kRangePages, PageKind::Readable);
      memory.failRegionQueries(queriesFail);
      TrainerState state = stateWithGame();
      firstPass(state, memory, 2);
      EXPECT_LE(reads(memory), 300);
      EXPECT_LE(memory.calls.queryRegion, 300);
      EXPECT_EQ(memory.calls.opens, 1);
      EXPECT_EQ(memory.calls.closes, 1);
      expectHandlesReleased(memory);
    }
  }
}

// Memory that is not committed fails to read on Windows and reads as zeros
// under Wine, where a failing read also costs time by its length: skip it.
TEST(ReadCounts, FirstPassSkipsMemoryThatIsNotCommitted) {
  for (const ReadRules rules : {ReadRules::Windows, ReadRules::Wine}) {
    SCOPED_TRACE(rulesName(rules));
    FakeGameMemory memory(rules);
    memory.setPages(kScanBase, 1000, PageKind::Reserved);
    memory.setPages(0x02C00000, 1, PageKind::Readable);
    memory.setByte(0x02C00010, 2);
    TrainerState state = stateWithGame();
    firstPass(state, memory, 2);
    EXPECT_EQ(state.candidates, CandidateList{0x02C00010});
    EXPECT_LE(reads(memory), 4);
    EXPECT_LE(memory.calls.queryRegion, 10);
  }
}

// 100,000 candidates, 50 on each of the 2,000 pages below the last scanned byte.
class ManyCandidatesTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kFirstPage = kScanBase;
  static constexpr uint32_t kPages = 2000;

  void SetUp() override {
    memory.setPages(kFirstPage, kPages, PageKind::Readable);
    for (uint32_t page = 0; page < kPages; ++page) {
      for (uint32_t k = 0; k < 50; ++k) memory.setByte(kFirstPage + page * kPage + 1 + k * 81, 2);
    }
    firstPass(state, memory, 2);
    ASSERT_EQ(state.candidates.size(), 100000u);
  }

  void narrowAndCheck() {
    const CandidateList kept = referenceNarrowPass(memory, kGameRecord, state.candidates, 2);
    memory.resetCalls();
    narrowPass(state, memory, 2);
    EXPECT_TRUE(sameCandidates(state.candidates, kept));
    expectCountMatchesList(state);
    EXPECT_EQ(memory.calls.opens, 1);
    expectHandlesReleased(memory);
  }

  FakeGameMemory memory{ReadRules::Windows};
  TrainerState state = stateWithGame();
};

TEST_F(ManyCandidatesTest, NarrowingReadsEachPageAtMostOnce) {
  for (size_t i = 0; i < state.candidates.size(); i += 7) {
    memory.setByte(static_cast<uint32_t>(state.candidates[i]), 1);
  }
  narrowAndCheck();
  EXPECT_LE(reads(memory), 2000);
  EXPECT_LE(memory.calls.queryRegion, 2000);
}

TEST_F(ManyCandidatesTest, NarrowingOverPagesOfMixedAccessStaysInTheThousands) {
  // Every other page loses read access: each page is a region of its own.
  for (uint32_t page = 0; page < kPages; page += 2) {
    memory.setPages(kFirstPage + page * kPage, 1, PageKind::NoAccess);
  }
  narrowAndCheck();
  EXPECT_EQ(state.candidates.size(), 50000u);
  EXPECT_LE(reads(memory), 4000);
  EXPECT_LE(memory.calls.queryRegion, 4000);
}

}  // namespace
