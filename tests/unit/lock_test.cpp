// The lock: engaging it, and what each tick of the lock timer writes.
#include <gtest/gtest.h>

#include <algorithm>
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

  // The lock engaged on these addresses, as a press leaves it.
  void engage(CandidateList addresses) {
    state.candidateCount = static_cast<int32_t>(addresses.size());
    state.candidates = std::move(addresses);
    state.firstPassPending = 0;
    state.lockEngaged = 1;
  }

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
  state.candidateCount = 1;
  lockNitro(state, ui);
  memory.resetCalls();

  onLockTick(state, ui, memory);
  EXPECT_EQ(memory.writes, (Writes{{kNitro, 3}}));
  EXPECT_EQ(memory.storedByte(kNitro), std::optional<uint8_t>{3});
}

TEST_F(LockTest, EveryTickOpensReadsWritesAndClosesOnce) {
  engage({kNitro});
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
// A byte that holds no count, or cannot be written, is told lost at once; a
// read that fails may be a game on its way out, which the detection tick
// tells apart (lockCutOff).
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
    bool toldAtOnce = true;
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
       Tried::Nothing, false},
      {"page unmapped behind the system's back, its read fails",
       [](FakeGameMemory& m) { m.setPages(kPage, 1, PageKind::Unbacked); }, false, Tried::ReadOnly, false},
      {"page no longer readable", [](FakeGameMemory& m) { m.setPages(kPage, 1, PageKind::NoAccess); },
       false, Tried::Nothing, false},
      {"page made a guard page", [](FakeGameMemory& m) { m.setPages(kPage, 1, PageKind::Guard); },
       false, Tried::Nothing, false},
      {"write refused", [](FakeGameMemory& m) { m.failWrites(true); }, false, Tried::ReadAndWrite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    memory = FakeGameMemory(ReadRules::Windows);
    memory.setPages(kPage, 1, PageKind::Readable);
    state = stateWithGame();
    engage({kNitro});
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
    EXPECT_EQ(ui.calls, c.toldAtOnce ? (std::vector<std::string>{"timer Lock 0",
                                                                  statusCall("address_lost"),
                                                                  "cue FailedCue"})
                                     : std::vector<std::string>{"timer Lock 0"});
    EXPECT_EQ(state.lockCutOff, c.toldAtOnce ? kNotCutOff : kCutOffUnread);
    EXPECT_EQ(state.lockEngaged, 0);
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
  engage({kNitro, kNitro + 1});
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

// The game refuses the open (it now runs with more rights than this program,
// or it is exiting): the address may still be right, so the lock stops but
// keeps it for the next press; the detection tick says why.
TEST_F(LockTest, TickWhoseOpenFailsStopsTheLockAndKeepsTheCandidate) {
  engage({kNitro});
  memory.setByte(kNitro, 1);
  memory.failOpens(true);
  onLockTick(state, ui, memory);
  EXPECT_EQ(memory.calls.opens, 1);
  EXPECT_TRUE(memory.writes.empty());
  EXPECT_EQ(ui.calls, (std::vector<std::string>{"timer Lock 0"}));
  EXPECT_EQ(state.lockCutOff, kCutOffUnopened);
  EXPECT_EQ(state.candidates, CandidateList{kNitro});
  EXPECT_EQ(state.candidateCount, 1);
  EXPECT_EQ(state.firstPassPending, 0);
  expectHandlesReleased(memory);
}

// Only an engaged lock writes: a lock timer message the lock did not ask
// for (one still queued after the lock stopped, or posted by another
// program) reads and writes nothing, whatever candidates the search holds.
TEST_F(LockTest, ATickWithNoLockEngagedTouchesNothing) {
  struct Case {
    const char* name;
    CandidateList candidates;
  };
  const std::vector<Case> cases = {
      {"watching thousands of candidates", {kNitro - 2, kNitro - 1, kNitro, kNitro + 1, kNitro + 2}},
      {"the lock stopped for want of access, its address kept", {kNitro}},
      {"nothing found yet", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    memory.resetCalls();
    ui.calls.clear();
    state = stateWithGame();
    state.firstPassPending = 0;
    state.candidates = c.candidates;
    state.candidateCount = static_cast<int32_t>(c.candidates.size());
    for (const int32_t address : c.candidates) memory.setByte(address, 2);
    for (int tick = 0; tick < 3; ++tick) onLockTick(state, ui, memory);
    EXPECT_EQ(memory.calls.opens, 0);
    EXPECT_TRUE(memory.writes.empty());
    EXPECT_TRUE(ui.calls.empty());
    EXPECT_EQ(state.candidates, c.candidates);
  }
}

// A group of two locked addresses, the nitro and a byte beside it, each tick
// preceded by what the game holds in them at its read.
class LockedGroupTest : public LockTest {
 protected:
  struct Held {
    uint8_t nitro;
    uint8_t other;
  };

  // Engaged as a press leaves it: both read `count` at the press.
  void engageBoth(int32_t other, uint8_t count) {
    other_ = other;
    memory.setByte(kNitro, count);
    memory.setByte(other, count);
    engage(other < kNitro ? CandidateList{other, kNitro} : CandidateList{kNitro, other});
    state.candidateHistory.clear();
    state.sharedHistory = CandidateHistory{};
    recordRead(state.sharedHistory, count);
    lockNitro(state, ui);
    ui.calls.clear();
  }
  void tickWith(Held held) {
    memory.setByte(kNitro, held.nitro);
    memory.setByte(other_, held.other);
    memory.resetCalls();
    onLockTick(state, ui, memory);
  }
  bool holds(int32_t address) const {
    return std::find(state.candidates.begin(), state.candidates.end(), address) !=
           state.candidates.end();
  }
  static std::string partLost(size_t left, bool nitroKnown) {
    return statusCall("locked_lost", "1" + expectedText("locked_left") + std::to_string(left) +
                                         expectedText(nitroKnown ? "locked_left_nitro_end"
                                                                 : "locked_left_unsure_end"));
  }

  int32_t other_ = 0;
};

// A copy that the game refreshes from its nitro once a frame can show, at a
// read, what the nitro held one read before: the value ahead of the lock's
// write, or a use not yet copied. Such a copy stays held, whichever of the
// two lies first in the game's memory, and whatever count the lock engaged
// at; each tick the two are written (or the use's follow-up reads them
// again first).
TEST_F(LockedGroupTest, ACopyALateReadBehindItsNitroStaysHeld) {
  struct Case {
    const char* name;
    uint8_t engagedAt;
    std::vector<Held> ticks;
  };
  const std::vector<Case> cases = {
      {"engaged at 1, the copy shows the 1 after the first write", 1, {{1, 1}, {3, 1}, {3, 3}}},
      {"engaged at 1, the nitro shows it, the copy already the 3", 1, {{1, 1}, {1, 3}, {3, 3}}},
      {"engaged at 2, the copy a read behind", 2, {{2, 2}, {3, 2}, {3, 3}}},
      {"a use, the copy a read behind it", 3, {{3, 3}, {2, 3}, {2, 2}, {3, 2}, {3, 3}}},
      {"a use, the copy shows it first", 3, {{3, 3}, {3, 2}, {2, 2}, {3, 3}}},
      {"ten uses, each copied a read late", 3,
       {{2, 3}, {2, 2}, {2, 3}, {2, 2}, {2, 3}, {2, 2}, {2, 3}, {2, 2}, {2, 3}, {2, 2},
        {2, 3}, {2, 2}, {2, 3}, {2, 2}, {2, 3}, {2, 2}, {2, 3}, {2, 2}, {2, 3}, {2, 2}}},
  };
  for (const int32_t copy : {kNitro - 0x40, kNitro + 0x40}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (copy < kNitro ? ", copy below" : ", copy above"));
      state = stateWithGame();
      engageBoth(copy, c.engagedAt);
      for (const Held& held : c.ticks) {
        SCOPED_TRACE(std::to_string(held.nitro) + "/" + std::to_string(held.other));
        tickWith(held);
        EXPECT_TRUE(holds(kNitro));
        EXPECT_TRUE(holds(copy));
        for (const std::string& call : ui.calls) EXPECT_FALSE(call.starts_with("status")) << call;
      }
      EXPECT_EQ(state.lockEngaged, 1);
      EXPECT_EQ(memory.storedByte(kNitro), std::optional<uint8_t>{3});
      EXPECT_EQ(memory.storedByte(copy), std::optional<uint8_t>{3});
    }
  }
}

// A lag is what another address of the group read: a byte that alone goes
// where no count may (1 after the lock's 3) is no copy and stops.
TEST_F(LockedGroupTest, AByteNoOtherLedThereStillStops) {
  engageBoth(kNitro + 0x40, 3);
  tickWith({3, 3});
  tickWith({3, 1});
  EXPECT_EQ(state.candidates, CandidateList{kNitro});
  EXPECT_EQ(memory.writes, (Writes{{kNitro, 3}}));
  EXPECT_EQ(memory.storedByte(kNitro + 0x40), std::optional<uint8_t>{1});
  // Nor does its own late 1 lead it on.
  state = stateWithGame();
  engageBoth(kNitro + 0x40, 1);
  tickWith({1, 1});
  tickWith({3, 1});
  tickWith({3, 1});
  EXPECT_EQ(state.candidates, CandidateList{kNitro});
}

// Part of a group stops while the rest is held: the status line says how
// many were lost and how many are held, with the failure cue. Where the
// group never showed a use together nothing says the nitro is among those
// held, and the status says so; once it did, it names them nitro.
TEST_F(LockedGroupTest, PartOfTheGroupLostIsToldWithTheFailureCue) {
  struct Case {
    const char* name;
    uint8_t engagedAt;
    std::vector<Held> before;
    bool nitroKnown;
  };
  const std::vector<Case> cases = {
      {"no use seen together", 3, {{3, 3}, {3, 3}}, false},
      {"engaged at 1: the press's 1 is no use", 1, {{1, 1}, {3, 3}}, false},
      {"a use followed by both", 3, {{3, 3}, {2, 2}, {3, 3}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state = stateWithGame();
    engageBoth(kNitro + 0x40, c.engagedAt);
    for (const Held& held : c.before) tickWith(held);
    ASSERT_TRUE(ui.calls.empty());
    tickWith({200, 3});  // the game put other data where the first was
    EXPECT_EQ(state.candidates, CandidateList{kNitro + 0x40});
    EXPECT_EQ(state.candidateCount, 1);
    EXPECT_EQ(ui.calls, (std::vector<std::string>{partLost(1, c.nitroKnown), "cue FailedCue"}));
    EXPECT_EQ(memory.writes, (Writes{{kNitro + 0x40, 3}}));
    EXPECT_EQ(memory.storedByte(kNitro), std::optional<uint8_t>{200}) << "left as the game put it";
    // The rest goes on being held, without another word.
    ui.calls.clear();
    tickWith({200, 3});
    EXPECT_EQ(memory.writes, (Writes{{kNitro + 0x40, 3}}));
    EXPECT_TRUE(ui.calls.empty());
  }
}

// A use seen at one address of the group and not at the other is read again
// a few frames later, before any write: a copy has followed by then, a field
// that merely held the same counts has not. The field is released and the
// loss told; the nitro is held on, the copies proven.
TEST_F(LockedGroupTest, AUseTheOtherDoesNotFollowReleasesIt) {
  struct Case {
    const char* name;
    Held atFollowUp;
    bool follows;
  };
  const std::vector<Case> cases = {
      {"the copy follows", {2, 2}, true},
      {"the field stays at 3", {2, 3}, false},
  };
  for (const int32_t other : {kNitro - 0x40, kNitro + 0x40}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (other < kNitro ? ", below" : ", above"));
      state = stateWithGame();
      engageBoth(other, 3);
      tickWith({3, 3});
      tickWith({2, 3});
      EXPECT_TRUE(memory.writes.empty()) << "nothing written before the others are read again";
      EXPECT_EQ(ui.calls, (std::vector<std::string>{"timer Lock " + std::to_string(kFollowUseMs)}));
      ui.calls.clear();
      tickWith(c.atFollowUp);
      EXPECT_TRUE(holds(kNitro));
      EXPECT_EQ(memory.storedByte(kNitro), std::optional<uint8_t>{3});
      if (c.follows) {
        EXPECT_EQ(ui.calls, (std::vector<std::string>{"timer Lock 300"}));
        EXPECT_TRUE(holds(other));
        EXPECT_EQ(memory.storedByte(other), std::optional<uint8_t>{3});
        EXPECT_EQ(state.lockProvenByUse, 1);
        continue;
      }
      EXPECT_EQ(ui.calls,
                (std::vector<std::string>{"timer Lock 300", partLost(1, true), "cue FailedCue"}));
      EXPECT_EQ(state.candidates, CandidateList{kNitro});
      EXPECT_EQ(memory.writes, (Writes{{kNitro, 3}})) << "no write into the released field";
    }
  }
}

}  // namespace
