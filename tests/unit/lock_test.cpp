// The lock: engaging it, and what each tick of 时钟2 writes.
#include <gtest/gtest.h>

#include <functional>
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
    EXPECT_EQ(ui.calls, lockEngagedCalls());
  }
  EXPECT_EQ(memory.calls.opens, 0);
  EXPECT_TRUE(memory.writes.empty());
}

TEST_F(LockTest, TickWritesThreeEvenAfterAPassForOne) {
  memory.setByte(kNitro, 1);
  firstPass(state, memory, 1);
  ASSERT_EQ(state.candidates, CandidateList{kNitro});
  memory.resetCalls();

  onLockTick(state, ui, memory);
  EXPECT_EQ(memory.writes, (Writes{{kNitro, 3}}));
  EXPECT_EQ(memory.storedByte(kNitro), std::optional<uint8_t>{3});
}

TEST_F(LockTest, EveryTickOpensReadsWritesAndClosesOnce) {
  state.candidates = {kNitro};
  state.candidateCount = 1;
  for (int tick = 1; tick <= 3; ++tick) {
    onLockTick(state, ui, memory);
    EXPECT_EQ(memory.calls.opens, tick);
    EXPECT_EQ(memory.calls.closes, tick);
    EXPECT_EQ(memory.calls.readByte + memory.calls.readBlock, tick) << "one read before each write";
    EXPECT_EQ(memory.openHandles(), 0);
  }
  EXPECT_EQ(memory.writes, (Writes{{kNitro, 3}, {kNitro, 3}, {kNitro, 3}}));
  EXPECT_TRUE(ui.calls.empty()) << "a tick that holds the byte says nothing";
  ASSERT_EQ(memory.openedWith.size(), 3u);
  EXPECT_EQ(fieldsOf(memory.openedWith[2]), fieldsOf(kGameRecord));
  expectHandlesReleased(memory);
}

// Before it writes, a tick reads the byte: a nitro count (0 to 3) is written
// over with 3; anything else means the address no longer holds the nitro,
// and the lock stops for good rather than write into the game's other data.
TEST_F(LockTest, TickWritesOnlyOverANitroCountAndOtherwiseLosesTheAddress) {
  struct Case {
    const char* name;
    std::function<void(FakeGameMemory&)> makeItSo;
    bool written;
  };
  const std::vector<Case> cases = {
      {"byte 0", [](FakeGameMemory& m) { m.setByte(kNitro, 0); }, true},
      {"byte 1", [](FakeGameMemory& m) { m.setByte(kNitro, 1); }, true},
      {"byte 2", [](FakeGameMemory& m) { m.setByte(kNitro, 2); }, true},
      {"byte 3", [](FakeGameMemory& m) { m.setByte(kNitro, 3); }, true},
      {"byte 4", [](FakeGameMemory& m) { m.setByte(kNitro, 4); }, false},
      {"byte 200", [](FakeGameMemory& m) { m.setByte(kNitro, 200); }, false},
      {"byte 255", [](FakeGameMemory& m) { m.setByte(kNitro, 255); }, false},
      {"page freed", [](FakeGameMemory& m) { m.setPages(kPage, 1, PageKind::Free); }, false},
      {"page unmapped behind the system's back",
       [](FakeGameMemory& m) { m.setPages(kPage, 1, PageKind::Unbacked); }, false},
      {"page no longer readable", [](FakeGameMemory& m) { m.setPages(kPage, 1, PageKind::NoAccess); },
       false},
      {"write refused", [](FakeGameMemory& m) { m.failWrites(true); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    memory = FakeGameMemory(ReadRules::Windows);
    memory.setPages(kPage, 1, PageKind::Readable);
    state = stateWithGame();
    state.firstPassPending = 0;
    state.candidates = {kNitro};
    state.candidateCount = 1;
    ui.calls.clear();
    c.makeItSo(memory);
    const std::optional<uint8_t> held = memory.storedByte(kNitro);

    onLockTick(state, ui, memory);
    expectHandlesReleased(memory);
    if (c.written) {
      EXPECT_EQ(memory.writes, (Writes{{kNitro, 3}}));
      EXPECT_EQ(memory.storedByte(kNitro), std::optional<uint8_t>{3});
      EXPECT_TRUE(ui.calls.empty());
      EXPECT_EQ(state.candidates, CandidateList{kNitro});
      continue;
    }
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"timer 时钟2 0", statusCall("address_lost"),
                                                  "cue FailedCue"}));
    EXPECT_TRUE(state.candidates.empty());
    EXPECT_EQ(state.candidateCount, 0);
    EXPECT_EQ(state.firstPassPending, 1) << "the next press searches afresh";
    EXPECT_EQ(memory.storedByte(kNitro), held) << "left as the game has it";
    const Writes triedBefore = memory.writes;
    EXPECT_LE(triedBefore.size(), 1u) << "at most the one refused write";
    // A tick already queued behind the stop writes nothing.
    memory.failWrites(false);
    onLockTick(state, ui, memory);
    EXPECT_EQ(memory.writes, triedBefore);
  }
}

TEST_F(LockTest, TickWritesOnlyTheFirstCandidate) {
  state.candidates = {kNitro, kNitro + 1};
  state.candidateCount = 2;
  onLockTick(state, ui, memory);
  EXPECT_EQ(memory.writes, (Writes{{kNitro, 3}}));
}

TEST_F(LockTest, TickOverEmptyListDoesNothing) {
  onLockTick(state, ui, memory);
  EXPECT_EQ(memory.calls.opens, 0);
  EXPECT_EQ(memory.calls.closes, 0);
  EXPECT_TRUE(memory.writes.empty());
}

// The game refuses the open (it now runs with more rights than this program):
// the address may still be right, so the lock stops but keeps it for the next
// press, and says why.
TEST_F(LockTest, TickWhoseOpenFailsStopsTheLockAndKeepsTheCandidate) {
  state.candidates = {kNitro};
  state.candidateCount = 1;
  state.firstPassPending = 0;
  memory.setByte(kNitro, 1);
  memory.failOpens(true);
  onLockTick(state, ui, memory);
  EXPECT_EQ(memory.calls.opens, 1);
  EXPECT_TRUE(memory.writes.empty());
  EXPECT_EQ(ui.calls, (std::vector<std::string>{"timer 时钟2 0", statusCall("no_access"),
                                                "cue FailedCue"}));
  EXPECT_EQ(state.candidates, CandidateList{kNitro});
  EXPECT_EQ(state.candidateCount, 1);
  EXPECT_EQ(state.firstPassPending, 0);
  expectHandlesReleased(memory);
}

}  // namespace
