// Narrowing passes: what they keep, what they drop, and the list's edges.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/scan.h"
#include "tests/unit/fake_game_memory.h"
#include "tests/unit/test_support.h"

namespace {

constexpr uint32_t kPage = kFakePageSize;
// The pages kFive lies in.
constexpr uint32_t kFirstCandidatePage = 0x02A00000;
constexpr uint32_t kCandidatePageCount = 0x23;
// Spread over three pages and more than one block read.
const CandidateList kFive = {0x02A00000, 0x02A00FFF, 0x02A01000, 0x02A21800, 0x02A22FFF};

class NarrowPassTest : public ::testing::Test {
 protected:
  // A first pass for 2 that finds exactly kFive.
  void SetUp() override {
    memory.setPages(kFirstCandidatePage, kCandidatePageCount, PageKind::Readable);
    for (const int32_t address : kFive) memory.setByte(static_cast<uint32_t>(address), 2);
    firstPass(state, memory, 2);
    ASSERT_EQ(state.candidates, kFive);
    memory.resetCalls();
  }

  FakeGameMemory memory{ReadRules::Windows};
  TrainerState state = stateWithGame();
};

// 0 after 2 is no move of a nitro count, 200 and 5 no count at all.
TEST_F(NarrowPassTest, DropsFirstAndLastTogetherAndKeepsTheOrder) {
  const std::vector<uint8_t> now = {0, 2, 200, 2, 5};
  for (size_t i = 0; i < kFive.size(); ++i) memory.setByte(static_cast<uint32_t>(kFive[i]), now[i]);
  narrowPass(state, memory, 2);
  EXPECT_EQ(state.candidates, (CandidateList{kFive[1], kFive[3]}));
  EXPECT_EQ(state.candidateCount, 2);
  EXPECT_EQ(memory.calls.opens, 1);
  EXPECT_EQ(memory.calls.closes, 1);
  expectHandlesReleased(memory);
}

TEST_F(NarrowPassTest, KeepsEveryCandidateThatStillMatches) {
  narrowPass(state, memory, 2);
  EXPECT_EQ(state.candidates, kFive);
  EXPECT_EQ(state.candidateCount, 5);
}

TEST_F(NarrowPassTest, EmptyListOpensAndClosesOnceAndChangesNothing) {
  for (const int32_t address : kFive) memory.setByte(static_cast<uint32_t>(address), 0);
  narrowPass(state, memory, 2);
  ASSERT_TRUE(state.candidates.empty());
  memory.resetCalls();

  narrowPass(state, memory, 0);
  EXPECT_TRUE(state.candidates.empty());
  EXPECT_EQ(state.candidateCount, 0);
  EXPECT_EQ(memory.calls.opens, 1);
  EXPECT_EQ(memory.calls.closes, 1);
  ASSERT_EQ(memory.openedWith.size(), 1u);
  EXPECT_EQ(fieldsOf(memory.openedWith[0]), fieldsOf(kGameRecord));
  EXPECT_TRUE(memory.writes.empty());
  expectHandlesReleased(memory);
}

TEST_F(NarrowPassTest, EveryReadFailingEmptiesTheList) {
  const std::vector<std::pair<const char*, std::function<void(FakeGameMemory&)>>> cases = {
      {"the pages are freed",
       [](FakeGameMemory& m) { m.setPages(kFirstCandidatePage, kCandidatePageCount, PageKind::Free); }},
      {"the pages lose read access",
       [](FakeGameMemory& m) { m.setPages(kFirstCandidatePage, kCandidatePageCount, PageKind::NoAccess); }},
      {"the pages are freed and queries fail",
       [](FakeGameMemory& m) {
         m.setPages(kFirstCandidatePage, kCandidatePageCount, PageKind::Free);
         m.failRegionQueries(true);
       }},
  };
  for (const auto& [name, breakReads] : cases) {
    SCOPED_TRACE(name);
    memory = FakeGameMemory(ReadRules::Windows);
    state = stateWithGame();
    SetUp();
    breakReads(memory);
    EXPECT_TRUE(narrowPass(state, memory, 2));
    EXPECT_TRUE(state.candidates.empty());
    EXPECT_EQ(state.candidateCount, 0);
    EXPECT_EQ(memory.calls.opens, 1);
    EXPECT_EQ(memory.calls.closes, 1);
    expectHandlesReleased(memory);
  }
}

// A pass that cannot open the game reads nothing, so it has no grounds to
// drop a candidate or to add one: both passes report it and change nothing.
TEST_F(NarrowPassTest, APassThatCannotOpenTheGameChangesNothing) {
  struct Case {
    const char* pass;
    bool (*run)(TrainerState&, GameMemory&, uint8_t);
  };
  const Case cases[] = {{"narrowing", narrowPass}, {"first", firstPass}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pass);
    memory.resetCalls();
    memory.failOpens(true);
    EXPECT_FALSE(c.run(state, memory, 2));
    EXPECT_EQ(state.candidates, kFive);
    EXPECT_EQ(state.candidateCount, 5);
    EXPECT_EQ(memory.calls.opens, 1);
    EXPECT_EQ(memory.calls.readBlock + memory.calls.readByte + memory.calls.queryRegion, 0);
    expectHandlesReleased(memory);
  }
  // Once the open succeeds again, narrowing goes on from the kept list.
  memory.failOpens(false);
  memory.setByte(static_cast<uint32_t>(kFive[2]), 7);
  EXPECT_TRUE(narrowPass(state, memory, 2));
  EXPECT_EQ(state.candidates, (CandidateList{kFive[0], kFive[1], kFive[3], kFive[4]}));
}

}  // namespace
