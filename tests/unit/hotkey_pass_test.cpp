// What the user sees and hears through a run of hotkey passes, from before
// the game is found to the locked phase.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/hotkey_pass.h"
#include "engine/detection.h"
#include "engine/lock.h"
#include "engine/scan.h"
#include "tests/support/expected_status.h"
#include "tests/unit/fake_game_memory.h"
#include "tests/unit/fake_process_list.h"
#include "tests/support/recording_ui.h"
#include "tests/unit/started_trainer.h"
#include "tests/unit/test_support.h"

namespace {

using Calls = std::vector<std::string>;

constexpr int32_t kNitro = 0x02900ABC;

// A press before the game is found is refused, and sounds so.
const Calls kRefusedBeforeDetection = {statusCall("not_running_on_hotkey"), "cue FailedCue"};
const Calls kNoAccess = {statusCall("no_access"), "cue FailedCue"};
const Calls kLocking = lockingPassCalls();

// The program's state as start-up leaves it: zeroed, hotkeys registered,
// initPassState run.
class HotkeyPassTest : public ::testing::Test {
 public:
  HotkeyPassTest() { startTrainer(state, memory); }

  void detectGame() {
    FakeProcessList processes({{4, "explorer.exe", 1}, kGameRecord});
    onDetectionTick(state, ui, processes, memory);
    ASSERT_EQ(state.gameFound, 1);
    ui.calls.clear();
    memory.resetCalls();
  }

  int32_t press(int32_t hotkeyId) { return tap(state, {ui, memory, processes}, hotkeyId); }

  TrainerState state;
  RecordingUi ui;
  FakeGameMemory memory{ReadRules::Windows};
  FakeProcessList processes{{}};
};

TEST_F(HotkeyPassTest, BeforeDetectionOnlyTellsTheUserToStartTheGame) {
  for (const int32_t hotkey : {kAlt2, kAlt1, kNewSearchKey}) {
    SCOPED_TRACE(hotkey);
    EXPECT_EQ(press(hotkey), 0);
    EXPECT_EQ(ui.calls, kRefusedBeforeDetection);
    EXPECT_EQ(state.firstPassPending, 1);
    EXPECT_EQ(state.passBusy, 0);
    EXPECT_EQ(memory.calls.opens, 0);
    ui.calls.clear();
  }
  // The first pass still comes once the game is found.
  memory.setByte(kNitro, 2);
  detectGame();
  EXPECT_EQ(press(kAlt2), 1);
  EXPECT_EQ(state.candidates, CandidateList{kNitro});
  EXPECT_EQ(state.firstPassPending, 0);
}

TEST_F(HotkeyPassTest, WhilePassBusyIsRefusedSilently) {
  detectGame();
  state.passBusy = 1;
  EXPECT_EQ(press(kAlt2), 0);
  EXPECT_TRUE(ui.calls.empty());
  EXPECT_EQ(state.passBusy, 1);
  EXPECT_EQ(state.firstPassPending, 1);
  EXPECT_EQ(memory.calls.opens, 0);
}

TEST_F(HotkeyPassTest, HotkeyDispatchedFromInsideAPassIsRefused) {
  memory.setByte(kNitro, 2);
  detectGame();
  std::vector<int32_t> nested;
  // Dispatches once only: were the nested press let through, its own status
  // text would dispatch again without end.
  bool dispatched = false;
  ui.onStatus = [&] {
    if (std::exchange(dispatched, true)) return;
    nested.push_back(press(kAlt3));
  };
  EXPECT_EQ(press(kAlt2), 1);
  EXPECT_EQ(nested, std::vector<int32_t>{0});
  EXPECT_EQ(state.passBusy, 0);
  EXPECT_EQ(state.candidates, CandidateList{kNitro}) << "the nested press must not narrow";
}

TEST_F(HotkeyPassTest, UnknownIdentifierAnswersOneAndDoesNothing) {
  memory.setByte(kNitro, 2);
  detectGame();
  // 0 is what a failed registration stores, so it names no hotkey either.
  state.hotkeyId1 = 0;
  for (const int32_t hotkey : {0xBEEF, 0, -1}) {
    SCOPED_TRACE(hotkey);
    EXPECT_EQ(press(hotkey), 1);
    EXPECT_TRUE(ui.calls.empty());
    EXPECT_EQ(state.firstPassPending, 1);
    EXPECT_EQ(state.passBusy, 0);
    EXPECT_EQ(memory.calls.opens, 0);
  }
}

// A count of n is found as n, and for n of 2 or 3 also as n - 1: the count
// the player saw may have been used just before his press. A 0 is never
// found (Alt+1 would keep a third of a game's memory).
TEST_F(HotkeyPassTest, EachHotkeyReportsItsCount) {
  const std::vector<std::pair<int32_t, CandidateList>> cases = {
      {kAlt1, {0x02900001}}, {kAlt2, {0x02900001, 0x02900002}}, {kAlt3, {0x02900002, 0x02900003}}};
  for (const auto& [hotkey, found] : cases) {
    SCOPED_TRACE(hotkey);
    state = TrainerState{};
    startTrainer(state, memory);
    memory.setByte(0x02900000, 0);
    memory.setByte(0x02900001, 1);
    memory.setByte(0x02900002, 2);
    memory.setByte(0x02900003, 3);
    memory.setByte(0x02900004, 4);
    detectGame();
    EXPECT_EQ(press(hotkey), 1);
    EXPECT_EQ(state.candidates, found);
  }
}

// After a pass that leaves nothing there is nothing to narrow: the next press
// searches the whole range again, for its own count, as the first pass of a
// new search, and later presses narrow that.
TEST_F(HotkeyPassTest, PressAfterAnEmptyResultStartsANewSearch) {
  detectGame();
  const Calls zero = passCalls(1, 0);
  EXPECT_EQ(press(kAlt2), 1);
  EXPECT_EQ(ui.calls, zero);
  EXPECT_EQ(state.firstPassPending, 0);

  // Still nothing: every press is the first of a new search again.
  ui.calls.clear();
  EXPECT_EQ(press(kAlt3), 1);
  EXPECT_EQ(ui.calls, (Calls{"timer Lock 0", zero[0], zero[1]}));

  for (const int32_t address : {0x02900001, 0x02900500, kNitro}) {
    memory.setByte(static_cast<uint32_t>(address), 1);
  }
  ui.calls.clear();
  memory.resetCalls();
  EXPECT_EQ(press(kAlt1), 1);
  EXPECT_EQ(ui.calls, (Calls{"timer Lock 0", passStatusCall(1, 3), "cue PassDoneCue"}));
  EXPECT_EQ(state.candidates, (CandidateList{0x02900001, 0x02900500, kNitro}));
  EXPECT_EQ(state.candidateCount, 3);
  EXPECT_GT(memory.calls.readBlock, 0) << "the new search reads the range";

  // With candidates left, the next press narrows them.
  memory.setByte(0x02900001, 2);
  memory.setByte(0x02900500, 2);
  memory.setByte(0x02900ABD, 1);  // a new 1 outside the list stays unseen
  ui.calls.clear();
  EXPECT_EQ(press(kAlt1), 1);
  EXPECT_EQ(ui.calls, kLocking);
  EXPECT_EQ(state.candidates, CandidateList{kNitro});
  expectCountMatchesList(state);
}

TEST_F(HotkeyPassTest, FirstPassFindingOneAddressLocksAtOnce) {
  memory.setByte(kNitro, 2);
  detectGame();
  EXPECT_EQ(press(kAlt2), 1);
  EXPECT_EQ(ui.calls, kLocking);
  EXPECT_EQ(state.candidates, CandidateList{kNitro});
  EXPECT_EQ(state.candidateCount, 1);
  EXPECT_EQ(state.passBusy, 0);
  EXPECT_TRUE(memory.writes.empty()) << "the first write waits for the lock timer";
  ASSERT_EQ(memory.openedWith.size(), 1u);
  EXPECT_EQ(fieldsOf(memory.openedWith[0]), fieldsOf(kGameRecord));
}

TEST_F(HotkeyPassTest, NarrowingCountsDownToTheLock) {
  for (const int32_t address : {0x02900010, 0x02901000, kNitro, 0x0290F000}) {
    memory.setByte(static_cast<uint32_t>(address), 3);
  }
  detectGame();
  EXPECT_EQ(press(kAlt3), 1);
  EXPECT_EQ(ui.calls, passCalls(1, 4));

  ui.calls.clear();
  memory.setByte(0x02900010, 2);
  memory.setByte(kNitro, 2);
  memory.setByte(0x0290F000, 2);
  EXPECT_EQ(press(kAlt2), 1);
  EXPECT_EQ(ui.calls, passCalls(2, 3));

  ui.calls.clear();
  memory.setByte(kNitro, 1);
  EXPECT_EQ(press(kAlt1), 1);
  EXPECT_EQ(ui.calls, kLocking);
  EXPECT_EQ(state.candidates, CandidateList{kNitro});
}

class LockedPhaseTest : public HotkeyPassTest {
 protected:
  void SetUp() override {
    memory.setByte(kNitro, 2);
    detectGame();
    ASSERT_EQ(press(kAlt2), 1);
    onLockTick(state, ui, memory);
    ASSERT_EQ(memory.storedByte(kNitro), std::optional<uint8_t>{3});
    ui.calls.clear();
    memory.resetCalls();
  }
};

// The press says the lock holds again, yet leaves the lock timer to its beat: were it
// restarted, presses faster than its period would keep it from writing.
TEST_F(LockedPhaseTest, Alt3KeepsTheAddressAndLocksAgainWithoutRestartingTheTimer) {
  EXPECT_EQ(press(kAlt3), 1);
  EXPECT_EQ(ui.calls, (Calls{"cue LockedCue", statusCall("locked")}));
  EXPECT_EQ(state.candidates, CandidateList{kNitro});
  onLockTick(state, ui, memory);
  EXPECT_EQ(memory.writes, (std::vector<FakeGameMemory::Write>{{kNitro, 3}}));
}

// The search collapsed: it says so, with the failure cue, as the pass after
// the locking one.
TEST_F(LockedPhaseTest, Alt1EmptiesTheListAndLeavesTheTimerRunning) {
  EXPECT_EQ(press(kAlt1), 1);
  // No "timer Lock 0": the lock timer keeps ticking over nothing.
  EXPECT_EQ(ui.calls, passCalls(2, 0));
  EXPECT_TRUE(state.candidates.empty());
  EXPECT_EQ(state.candidateCount, 0);
  memory.resetCalls();
  onLockTick(state, ui, memory);
  EXPECT_TRUE(memory.writes.empty());
  EXPECT_EQ(memory.calls.opens, 0);
}

// The lock lost its address; the next press is a new search, and the lock
// timer stops before it, so that no tick writes into one of its candidates.
TEST_F(LockedPhaseTest, PressAfterTheLockLostItsAddressSearchesAfreshAndStopsTheLock) {
  ASSERT_EQ(press(kAlt1), 1);
  ASSERT_TRUE(state.candidates.empty());
  for (const int32_t address : {0x02900010, 0x0290F000}) memory.setByte(static_cast<uint32_t>(address), 3);
  ui.calls.clear();
  EXPECT_EQ(press(kAlt3), 1);
  EXPECT_EQ(ui.calls, (Calls{"timer Lock 0", passStatusCall(1, 3), "cue PassDoneCue"}));
  EXPECT_EQ(state.candidates, (CandidateList{0x02900010, kNitro, 0x0290F000}));
}

// The phases a press can meet the search in, each reached from start-up with
// the game found, as the user would reach it.
struct Phase {
  const char* name;
  void (*reach)(HotkeyPassTest& test);
};

class PressInEveryPhaseTest : public HotkeyPassTest {
 public:
  static const std::vector<Phase>& phases() {
    static const std::vector<Phase> all = {
        {"no pass yet", [](HotkeyPassTest&) {}},
        {"mid-search, three candidates",
         [](HotkeyPassTest& t) {
           for (const int32_t a : {0x02900010, kNitro, 0x0290F000}) t.memory.setByte(a, 3);
           ASSERT_EQ(t.press(kAlt3), 1);
           ASSERT_EQ(t.state.candidateCount, 3);
         }},
        {"locked",
         [](HotkeyPassTest& t) {
           t.memory.setByte(kNitro, 2);
           ASSERT_EQ(t.press(kAlt2), 1);
           ASSERT_EQ(t.state.candidates, CandidateList{kNitro});
         }},
        {"a pass found nothing", [](HotkeyPassTest& t) { ASSERT_EQ(t.press(kAlt1), 1); }},
    };
    return all;
  }

  void reach(const Phase& phase) {
    state = TrainerState{};
    memory = FakeGameMemory(ReadRules::Windows);
    startTrainer(state, memory);
    detectGame();
    phase.reach(*this);
    ui.calls.clear();
    memory.resetCalls();
  }
};

// A press whose pass cannot open the game looked at nothing: it keeps every
// candidate, says that this program lacks the access, and sounds the failure
// cue, not the chime of a finished pass. The next press that can open the
// game goes on from the kept list.
TEST_F(PressInEveryPhaseTest, APressThatCannotOpenTheGameKeepsTheListAndSaysSo) {
  for (const Phase& phase : phases()) {
    SCOPED_TRACE(phase.name);
    reach(phase);
    const TrainerState before = state;
    memory.failOpens(true);
    for (const int32_t hotkey : {kAlt1, kAlt3}) {
      EXPECT_EQ(press(hotkey), 1);
      EXPECT_EQ(ui.calls, kNoAccess);
      EXPECT_EQ(state.candidates, before.candidates);
      EXPECT_EQ(state.candidateCount, before.candidateCount);
      EXPECT_EQ(state.firstPassPending, before.firstPassPending);
      EXPECT_EQ(state.passBusy, 0);
      EXPECT_TRUE(memory.writes.empty());
      expectHandlesReleased(memory);
      ui.calls.clear();
    }

    memory.failOpens(false);
    EXPECT_EQ(press(kAlt3), 1);
    ASSERT_FALSE(ui.calls.empty());
    if (before.firstPassPending == 0 && !before.candidates.empty()) {
      // Narrowed from the kept list: kNitro holds 3 in the mid-search phase;
      // the locked one holds 2 and drops out.
      const bool nitroHolds3 = memory.storedByte(kNitro) == std::optional<uint8_t>{3};
      const CandidateList narrowed =
          nitroHolds3 ? CandidateList{0x02900010, kNitro, 0x0290F000} : CandidateList{};
      EXPECT_EQ(state.candidates, narrowed);
      for (const auto& [address, size] : memory.blockReads) {
        EXPECT_LE(size, kFakePageSize) << "a narrowing pass, not a new search: it reads only "
                                          "the candidates' pages, one by one here";
      }
    } else {
      EXPECT_GT(memory.calls.queryRegion, 0) << "a first pass";
    }
    // The refused presses do not count: the pass is the next of the kept
    // search, or the first of a new one.
    const bool narrowed = before.firstPassPending == 0 && !before.candidates.empty();
    const int number = narrowed ? before.searchPassCount + 1 : 1;
    const Calls shown = passCalls(number, state.candidateCount);
    EXPECT_EQ(std::vector<std::string>(ui.calls.end() - 2, ui.calls.end()), shown);
  }
}

// The new-search key forgets the search wherever it stands; the next count
// press runs a first pass over the whole range.
TEST_F(PressInEveryPhaseTest, NewSearchKeyForgetsTheSearchInEveryPhase) {
  for (const Phase& phase : phases()) {
    SCOPED_TRACE(phase.name);
    reach(phase);
    EXPECT_EQ(press(kNewSearchKey), 1);
    EXPECT_EQ(ui.calls, (Calls{"timer Lock 0", statusCall("search_cleared"), "cue PassDoneCue"}));
    EXPECT_TRUE(state.candidates.empty());
    EXPECT_EQ(state.candidateCount, 0);
    EXPECT_EQ(state.firstPassPending, 1);
    EXPECT_EQ(state.passBusy, 0);
    // Opened only to learn whether the next press may read the game.
    EXPECT_EQ(memory.calls.opens, 1);
    EXPECT_EQ(memory.calls.readBlock + memory.calls.readByte, 0) << "nothing to read for it";
    expectHandlesReleased(memory);

    // A new 2 elsewhere, and the old holders changed: only a first pass finds it.
    memory.fillBytes(kGameMemoryStart, kGamePageCount * kFakePageSize, 0);
    memory.setByte(0x02907123, 2);
    ui.calls.clear();
    EXPECT_EQ(press(kAlt2), 1);
    EXPECT_EQ(state.candidates, CandidateList{0x02907123});
    EXPECT_EQ(ui.calls, kLocking);
  }
}

TEST_F(HotkeyPassTest, NewSearchKeyDuringAPassIsRefusedLikeAnyOther) {
  memory.setByte(kNitro, 2);
  detectGame();
  state.passBusy = 1;
  EXPECT_EQ(press(kNewSearchKey), 0);
  EXPECT_TRUE(ui.calls.empty());
  EXPECT_EQ(state.firstPassPending, 1);
}

// After the lock lost its address, the next press is a first pass, even
// where the old address holds the reported count again.
TEST_F(HotkeyPassTest, PressAfterTheLockLostItsAddressRunsAFirstPass) {
  memory.setByte(kNitro, 2);
  detectGame();
  ASSERT_EQ(press(kAlt2), 1);
  memory.setByte(kNitro, 77);
  onLockTick(state, ui, memory);
  ASSERT_TRUE(state.candidates.empty());
  ASSERT_EQ(state.firstPassPending, 1);

  memory.setByte(kNitro, 1);
  memory.setByte(0x02900001, 1);
  ui.calls.clear();
  memory.resetCalls();
  EXPECT_EQ(press(kAlt1), 1);
  EXPECT_EQ(ui.calls, passCalls(1, 2));
  EXPECT_EQ(state.candidates, (CandidateList{0x02900001, kNitro}));
  EXPECT_GT(memory.calls.queryRegion, 0);
}

// On a game this program may not open, the new-search key still forgets the
// search, but goes on saying why no press works, with the failure cue: a
// cleared search would promise that the next press searches.
TEST_F(PressInEveryPhaseTest, NewSearchKeyOnADeniedGameForgetsTheSearchAndSaysWhyNothingWorks) {
  for (const Phase& phase : phases()) {
    SCOPED_TRACE(phase.name);
    reach(phase);
    memory.failOpens(true);
    EXPECT_EQ(press(kNewSearchKey), 1);
    EXPECT_EQ(ui.calls, (Calls{"timer Lock 0", statusCall("no_access"), "cue FailedCue"}));
    EXPECT_TRUE(state.candidates.empty());
    EXPECT_EQ(state.candidateCount, 0);
    EXPECT_EQ(state.firstPassPending, 1);
    EXPECT_EQ(state.searchPassCount, 0);
    expectHandlesReleased(memory);

    // Let in again, the next press is the first pass of a new search.
    memory.failOpens(false);
    memory.fillBytes(kGameMemoryStart, kGamePageCount * kFakePageSize, 0);
    for (const int32_t a : {0x02900010, 0x0290F000}) memory.setByte(a, 2);
    ui.calls.clear();
    EXPECT_EQ(press(kAlt2), 1);
    EXPECT_EQ(ui.calls, passCalls(1, 2));
  }
}

// What a pass says and sounds by what it leaves: several candidates, their
// count and the chime; none, that the next press searches anew, with the
// failure cue; one, the lock alone (set once, never a passing count of 1),
// after the chime.
TEST_F(HotkeyPassTest, EachOutcomeOfAPassHasItsOwnStatusAndCue) {
  struct Case {
    const char* name;
    std::vector<int32_t> holdersOf3;
    Calls calls;
  };
  const Case cases[] = {
      {"several left", {0x02900010, kNitro, 0x0290F000}, passCalls(1, 3)},
      {"two left", {0x02900010, kNitro}, passCalls(1, 2)},
      {"none left", {}, passCalls(1, 0)},
      {"one left", {kNitro}, kLocking},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state = TrainerState{};
    memory = FakeGameMemory(ReadRules::Windows);
    startTrainer(state, memory);
    for (const int32_t a : c.holdersOf3) memory.setByte(a, 3);
    detectGame();
    EXPECT_EQ(press(kAlt3), 1);
    EXPECT_EQ(ui.calls, c.calls);
    EXPECT_EQ(std::count_if(ui.calls.begin(), ui.calls.end(),
                            [](const std::string& call) { return call.starts_with("status"); }),
              1)
        << "one status a press";
  }
}

// A press shows that it landed even where it leaves the count as it was: its
// number in the search goes up with every pass, and only with a pass.
TEST_F(HotkeyPassTest, APassThatKeepsTheCountStillShowsItLanded) {
  for (const int32_t a : {0x02900010, kNitro, 0x0290F000}) memory.setByte(a, 3);
  detectGame();
  for (int number = 1; number <= 3; ++number) {
    SCOPED_TRACE(number);
    ui.calls.clear();
    EXPECT_EQ(press(kAlt3), 1);
    EXPECT_EQ(ui.calls, passCalls(number, 3));
  }
  // An unknown key and a refused press are no passes.
  ui.calls.clear();
  EXPECT_EQ(press(0xBEEF), 1);
  memory.failOpens(true);
  EXPECT_EQ(press(kAlt3), 1);
  memory.failOpens(false);
  ui.calls.clear();
  EXPECT_EQ(press(kAlt3), 1);
  EXPECT_EQ(ui.calls, passCalls(4, 3));
  // A new search counts from 1 again.
  EXPECT_EQ(press(kNewSearchKey), 1);
  ui.calls.clear();
  EXPECT_EQ(press(kAlt3), 1);
  EXPECT_EQ(ui.calls, passCalls(1, 3));
}

}  // namespace
