// The lock: engaging it, and what each tick of the lock timer writes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/lock.h"
#include "engine/scan.h"
#include "tests/support/expected_status.h"
#include "tests/unit/fake_game_memory.h"
#include "tests/support/recording_ui.h"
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

// Engaged again while it holds, the lock says so once more but leaves the lock timer
// running at its beat.
TEST_F(LockTest, EngagingStartsTheTimerOnceThenTellsTheUserWithoutWriting) {
  state.candidates = {kNitro};
  state.candidateCount = 1;
  lockNitro(state, ui);
  EXPECT_EQ(ui.calls, lockEngagedCalls());
  EXPECT_EQ(state.lockEngaged, 1);
  ui.calls.clear();
  lockNitro(state, ui);
  EXPECT_EQ(ui.calls, (std::vector<std::string>{"cue LockedCue", statusCall("locked")}));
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
  // What the tick may try: read and write, read only (the byte is no count),
  // or nothing at all (the page is not reported readable: a guard page must
  // not be touched). Where the read fails no write is tried.
  enum class Tried { ReadAndWrite, ReadOnly, Nothing };
  struct Case {
    const char* name;
    std::function<void(FakeGameMemory&)> makeItSo;
    bool written;
    Tried tried;
  };
  const std::vector<Case> cases = {
      {"byte 0", [](FakeGameMemory& m) { m.setByte(kNitro, 0); }, true, Tried::ReadAndWrite},
      {"byte 1", [](FakeGameMemory& m) { m.setByte(kNitro, 1); }, true, Tried::ReadAndWrite},
      {"byte 2", [](FakeGameMemory& m) { m.setByte(kNitro, 2); }, true, Tried::ReadAndWrite},
      {"byte 3", [](FakeGameMemory& m) { m.setByte(kNitro, 3); }, true, Tried::ReadAndWrite},
      {"byte 4", [](FakeGameMemory& m) { m.setByte(kNitro, 4); }, false, Tried::ReadOnly},
      {"byte 200", [](FakeGameMemory& m) { m.setByte(kNitro, 200); }, false, Tried::ReadOnly},
      {"byte 255", [](FakeGameMemory& m) { m.setByte(kNitro, 255); }, false, Tried::ReadOnly},
      {"page freed", [](FakeGameMemory& m) { m.setPages(kPage, 1, PageKind::Free); }, false,
       Tried::Nothing},
      {"page unmapped behind the system's back, its read fails",
       [](FakeGameMemory& m) { m.setPages(kPage, 1, PageKind::Unbacked); }, false, Tried::ReadOnly},
      {"page no longer readable", [](FakeGameMemory& m) { m.setPages(kPage, 1, PageKind::NoAccess); },
       false, Tried::Nothing},
      {"page made a guard page", [](FakeGameMemory& m) { m.setPages(kPage, 1, PageKind::Guard); },
       false, Tried::Nothing},
      {"write refused", [](FakeGameMemory& m) { m.failWrites(true); }, false, Tried::ReadAndWrite},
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
    EXPECT_TRUE(memory.touchedPages.empty()) << "a read reached a guard or no-access page";
    EXPECT_EQ(memory.calls.readByte + memory.calls.readBlock, c.tried == Tried::Nothing ? 0 : 1);
    EXPECT_EQ(memory.writes.size(), c.tried == Tried::ReadAndWrite ? 1u : 0u)
        << "a write is tried only after a read that gave a count";
    if (c.written) {
      EXPECT_EQ(memory.writes, (Writes{{kNitro, 3}}));
      EXPECT_EQ(memory.storedByte(kNitro), std::optional<uint8_t>{3});
      EXPECT_TRUE(ui.calls.empty());
      EXPECT_EQ(state.candidates, CandidateList{kNitro});
      continue;
    }
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"timer Lock 0", statusCall("address_lost"),
                                                  "cue FailedCue"}));
    EXPECT_TRUE(state.candidates.empty());
    EXPECT_EQ(state.candidateCount, 0);
    EXPECT_EQ(state.firstPassPending, 1) << "the next press searches afresh";
    EXPECT_EQ(memory.storedByte(kNitro), held) << "left as the game has it";
    const Writes triedBefore = memory.writes;
    // A tick already queued behind the stop writes nothing.
    memory.failWrites(false);
    onLockTick(state, ui, memory);
    EXPECT_EQ(memory.writes, triedBefore);
  }
}

TEST_F(LockTest, TickHoldsEveryLockedCopy) {
  state.candidates = {kNitro, kNitro + 1};
  state.candidateCount = 2;
  onLockTick(state, ui, memory);
  EXPECT_EQ(memory.writes, (Writes{{kNitro, 3}, {kNitro + 1, 3}}));
  EXPECT_TRUE(ui.calls.empty());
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
  EXPECT_EQ(ui.calls, (std::vector<std::string>{"timer Lock 0", statusCall("no_access"),
                                                "cue FailedCue"}));
  EXPECT_EQ(state.candidates, CandidateList{kNitro});
  EXPECT_EQ(state.candidateCount, 1);
  EXPECT_EQ(state.firstPassPending, 0);
  expectHandlesReleased(memory);
}

}  // namespace
