// The passes read memory in few, large reads: under Wine every read call
// has a cost of its own whatever its length (bench/README.md measures it).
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

// Each region the system reports readable costs one read, up to 1 MiB each;
// whatever else the range holds costs none.
TEST(ReadCounts, FirstPassReadsEachReadableRegionInOneCallPerMebibyte) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> regions;  // first address, pages
    int64_t reads;
  };
  const Case cases[] = {
      {"the whole range", {{kScanBase, kRangePages}}, 8},
      {"one page, the range's first", {{kScanBase, 1}}, 1},
      {"three regions below 1 MiB", {{0x02900000, 1}, {0x02A00000, 50}, {0x02C00000, 255}}, 3},
      {"2.3 MiB from the range's first page", {{kScanBase, 600}}, 3},
      {"1 MiB on its own", {{0x02A00000, 256}}, 1},
  };
  for (const ReadRules rules : {ReadRules::Windows, ReadRules::Wine}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(rulesName(rules)) + ", " + c.name);
      FakeGameMemory memory(rules);
      CandidateList expected;
      for (const auto& [first, pages] : c.regions) {
        memory.setPages(first, pages, PageKind::Readable);
        const uint32_t middle = first + pages * kPage / 2 + 1;
        memory.setByte(middle, 2);
        expected.push_back(static_cast<int32_t>(middle));
      }
      TrainerState state = stateWithGame();
      firstPass(state, memory, 2);
      EXPECT_EQ(state.candidates, expected);
      EXPECT_EQ(reads(memory), c.reads);
    }
  }
}

// An unbacked page, reported readable like its region, fails the region's
// read: the rest is read in 64 KiB blocks, and only the failing block page by
// page. After that failure the pass no longer trusts the reports, so a second
// such region costs no large read that fails.
TEST(ReadCounts, ARegionWhoseReadFailsAllTheSameIsReadInBlocksAsIsEveryLaterOne) {
  constexpr uint32_t kRegions[] = {0x02A00000, 0x02C00000};
  constexpr uint32_t kPages = 100;        // seven 64 KiB blocks, the last one short
  constexpr uint32_t kUnbackedPage = 50;  // in the fourth block
  for (const ReadRules rules : {ReadRules::Windows, ReadRules::Wine}) {
    SCOPED_TRACE(rulesName(rules));
    FakeGameMemory memory(rules);
    CandidateList expected;
    for (const uint32_t region : kRegions) {
      memory.setPages(region, kPages, PageKind::Readable);
      memory.setPages(region + kUnbackedPage * kPage, 1, PageKind::Unbacked);
      for (const uint32_t at : {region + kUnbackedPage * kPage - 1, region + (kUnbackedPage + 1) * kPage}) {
        memory.setByte(at, 2);
        expected.push_back(static_cast<int32_t>(at));
      }
    }
    TrainerState state = stateWithGame();
    firstPass(state, memory, 2);
    EXPECT_EQ(state.candidates, expected);
    // The first region: its failed read, seven blocks, sixteen pages of the
    // failing block; the second: the same without the failed read.
    EXPECT_LE(reads(memory), (1 + 7 + 16) + (7 + 16));
  }
}

// The distrust lasts one pass: the next first pass, of the same game or of its
// next start, reads each readable region in one call again.
TEST(ReadCounts, AFailedRegionReadCostsOnlyThePassThatMetIt) {
  for (const ReadRules rules : {ReadRules::Windows, ReadRules::Wine}) {
    SCOPED_TRACE(rulesName(rules));
    FakeGameMemory memory(rules);
    memory.setPages(0x02A00000, 100, PageKind::Readable);
    memory.setPages(0x02A00000 + 50 * kPage, 1, PageKind::Unbacked);
    memory.setPages(0x02C00000, 100, PageKind::Readable);
    TrainerState state = stateWithGame();
    firstPass(state, memory, 2);
    ASSERT_GT(reads(memory), 2) << "the failure made the pass read in blocks";

    // The game gave the page back: two regions, one read each.
    memory.setPages(0x02A00000 + 50 * kPage, 1, PageKind::Readable);
    memory.resetCalls();
    state = stateWithGame();
    firstPass(state, memory, 2);
    EXPECT_EQ(reads(memory), 2);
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
  // 0 after 2: no move of a nitro count.
  for (size_t i = 0; i < state.candidates.size(); i += 7) {
    memory.setByte(static_cast<uint32_t>(state.candidates[i]), 0);
  }
  narrowAndCheck();
  EXPECT_LE(reads(memory), 2000);
  EXPECT_EQ(memory.calls.queryRegion, 0) << "the layout the first pass asked for is kept";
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
  // The failed reads made the map ask about those pages again: the next
  // narrowing reads each readable page once, and asks nothing.
  narrowAndCheck();
  EXPECT_LE(reads(memory), 1000);
  EXPECT_EQ(memory.calls.queryRegion, 0);
  EXPECT_TRUE(memory.touchedPages.empty());
}

}  // namespace
