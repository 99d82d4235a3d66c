// The lock: engaging it, and what each tick of 时钟2 writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/lock.h"
#include "engine/scan.h"
#include "tests/unit/expected_status.h"
#include "tests/unit/fake_game_memory.h"
#include "tests/unit/recording_ui.h"
#include "tests/unit/test_support.h"

namespace {

using Writes = std::vector<FakeGameMemory::Write>;

constexpr uint32_t kPage = 0x02950000;
constexpr int32_t kNitro = 0x02950123;

class LockTest : public ::testing::Test {
 protected:
  LockTest() { memory.setPages(kPage, 1, PageKind::Readable); }

  FakeGameMemory memory{ReadRules::Windows};
  TrainerState state = stateWithGame();
  RecordingUi ui;
};

TEST_F(LockTest, EngagingStartsTheTimerThenTellsTheUserWithoutWriting) {
  state.candidates = {kNitro};
  state.candidateCount = 1;
  for (int time = 0; time < 2; ++time) {
    ui.calls.clear();
    lockNitro(state, ui);
    EXPECT_EQ(ui.calls,
              (std::vector<std::string>{"timer 时钟2 300", "cue LockedCue", statusCall("locked")}));
  }
  EXPECT_EQ(memory.calls.opens, 0);
  EXPECT_TRUE(memory.writes.empty());
}

TEST_F(LockTest, TickWritesThreeEvenAfterAPassForOne) {
  memory.setByte(kNitro, 1);
  firstPass(state, memory, 1);
  ASSERT_EQ(state.candidates, CandidateList{kNitro});
  memory.resetCalls();

  onLockTick(state, memory);
  EXPECT_EQ(memory.writes, (Writes{{kNitro, 3}}));
  EXPECT_EQ(memory.storedByte(kNitro), std::optional<uint8_t>{3});
}

TEST_F(LockTest, EveryTickOpensWritesAndClosesOnce) {
  state.candidates = {kNitro};
  state.candidateCount = 1;
  for (int tick = 1; tick <= 3; ++tick) {
    onLockTick(state, memory);
    EXPECT_EQ(memory.calls.opens, tick);
    EXPECT_EQ(memory.calls.closes, tick);
    EXPECT_EQ(memory.openHandles(), 0);
  }
  EXPECT_EQ(memory.writes, (Writes{{kNitro, 3}, {kNitro, 3}, {kNitro, 3}}));
  EXPECT_EQ(memory.calls.readByte + memory.calls.readBlock, 0) << "nothing is read back";
  ASSERT_EQ(memory.openedWith.size(), 3u);
  EXPECT_EQ(fieldsOf(memory.openedWith[2]), fieldsOf(kGameRecord));
  expectHandlesReleased(memory);
}

TEST_F(LockTest, TickWritesOnlyTheFirstCandidate) {
  state.candidates = {kNitro, kNitro + 1};
  state.candidateCount = 2;
  onLockTick(state, memory);
  EXPECT_EQ(memory.writes, (Writes{{kNitro, 3}}));
}

TEST_F(LockTest, TickOverEmptyListDoesNothing) {
  onLockTick(state, memory);
  EXPECT_EQ(memory.calls.opens, 0);
  EXPECT_EQ(memory.calls.closes, 0);
  EXPECT_TRUE(memory.writes.empty());
}

TEST_F(LockTest, TickWhoseOpenFailsWritesNothingAndTheNextOneWrites) {
  state.candidates = {kNitro};
  state.candidateCount = 1;
  memory.failOpens(true);
  onLockTick(state, memory);
  EXPECT_EQ(memory.calls.opens, 1);
  EXPECT_TRUE(memory.writes.empty());
  expectHandlesReleased(memory);

  memory.failOpens(false);
  onLockTick(state, memory);
  EXPECT_EQ(memory.writes, (Writes{{kNitro, 3}}));
}

}  // namespace
