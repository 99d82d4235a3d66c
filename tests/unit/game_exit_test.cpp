// The game's whole life as the engine sees it: found, searched, locked, gone,
// started again.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/hotkey_pass.h"
#include "engine/detection.h"
#include "engine/lock.h"
#include "tests/support/expected_status.h"
#include "tests/unit/fake_game_memory.h"
#include "tests/unit/fake_process_list.h"
#include "tests/support/recording_ui.h"
#include "tests/unit/started_trainer.h"
#include "tests/unit/test_support.h"

namespace {

using Calls = std::vector<std::string>;
using Writes = std::vector<FakeGameMemory::Write>;

constexpr int32_t kNitro = 0x02900ABC;
constexpr int32_t kMovedNitro = 0x02907123;  // where the next start keeps it

const ProcessRecord kExplorer{4, "explorer.exe", 1};
// The game started again: a new identifier and a new start time.
const ProcessRecord kNextGame{4400, "nfs.dat", kGameRecord.startTime + 90'000'000};

// The lock stops, the status line says the game is not running, and
// detection runs every 500 ms again.
const Calls kExitCalls = {"timer Lock 0", statusCall("not_running"), "timer Detection 500"};
const std::string kNotRunningOnHotkey = statusCall("not_running_on_hotkey");

class GameLifeTest : public ::testing::Test {
 protected:
  GameLifeTest() { startTrainer(state, memory); }

  // A fresh start-up, the game's memory all `fill`, the game running and found.
  void startAgainWithGameFound(uint8_t fill) {
    state = TrainerState{};
    startTrainer(state, memory);
    memory.fillBytes(kGameMemoryStart, kGamePageCount * kFakePageSize, fill);
    processes.setRunning({kExplorer, kGameRecord});
    detect();
  }
  TrainerPorts ports() { return {ui, memory, processes}; }
  void detect() {
    onTimerTick(state, ports(), Timer::Detection, 0);
    ASSERT_EQ(state.gameFound, 1);
  }
  int32_t press(int32_t hotkeyId) { return tap(state, ports(), hotkeyId); }
  void exitGame() {
    processes.exit(state.gameProcess.pid);
    onGameExit(state, ports());
  }
  void forgetCalls() {
    ui.calls.clear();
    memory.resetCalls();
  }

  TrainerState state;
  RecordingUi ui;
  FakeGameMemory memory{ReadRules::Windows};
  FakeProcessList processes{{kExplorer, kGameRecord}};
};

TEST_F(GameLifeTest, ExitInEveryPhaseForgetsTheGameAndLooksForItAgain) {
  struct Case {
    const char* phase;
    std::function<void()> reach;
  };
  const std::vector<Case> cases = {
      {"found, nothing pressed", [] {}},
      {"after a pass with four candidates",
       [this] {
         for (const int32_t a : {0x02900010, 0x02901000, kNitro, 0x0290F000}) memory.setByte(a, 3);
         ASSERT_EQ(press(kAlt3), 1);
         ASSERT_EQ(state.candidateCount, 4);
       }},
      {"locked",
       [this] {
         memory.setByte(kNitro, 2);
         ASSERT_EQ(press(kAlt2), 1);
         onLockTick(state, ui, memory);
         ASSERT_EQ(memory.writes, (Writes{{kNitro, 3}}));
       }},
      {"first pass found nothing", [this] { ASSERT_EQ(press(kAlt2), 1); }},
      {"locked, then the address dropped",
       [this] {
         memory.setByte(kNitro, 2);
         ASSERT_EQ(press(kAlt2), 1);
         ASSERT_EQ(press(kAlt1), 1);
         ASSERT_TRUE(state.candidates.empty());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phase);
    startAgainWithGameFound(0);
    c.reach();
    forgetCalls();
    const int releasesBefore = processes.releases;

    exitGame();
    EXPECT_EQ(ui.calls, kExitCalls);
    EXPECT_EQ(processes.held(), std::nullopt);
    EXPECT_EQ(processes.releases, releasesBefore + 1);
    EXPECT_EQ(state.gameFound, 0);
    EXPECT_EQ(state.gameProcess.pid, 0);
    EXPECT_TRUE(state.candidates.empty());
    EXPECT_EQ(state.candidateCount, 0);
    EXPECT_EQ(state.firstPassPending, 1);
    EXPECT_EQ(state.passBusy, 0);

    // A lock tick already queued writes nothing; a press only says the game
    // is not running; detection finds nothing and leaves the status alone.
    forgetCalls();
    onLockTick(state, ui, memory);
    EXPECT_EQ(press(kAlt3), 0);
    onDetectionTick(state, ui, processes, memory);
    EXPECT_EQ(ui.calls, (Calls{kNotRunningOnHotkey, "cue FailedCue"}));
    EXPECT_EQ(memory.calls.opens, 0);
    EXPECT_TRUE(memory.writes.empty());
    expectHandlesReleased(memory);
  }
}

TEST_F(GameLifeTest, NextStartIsFoundAndSearchedAfresh) {
  memory.setByte(kNitro, 1);
  detect();
  ASSERT_EQ(press(kAlt1), 1);
  ASSERT_EQ(state.candidates, CandidateList{kNitro});
  exitGame();

  // The next start keeps its counter elsewhere; the old address holds a 1,
  // which a first pass for 3 does not find (it keeps 2s and 3s).
  memory.setByte(kMovedNitro, 3);
  processes.setRunning({kExplorer, kNextGame});
  forgetCalls();
  onDetectionTick(state, ui, processes, memory);
  EXPECT_EQ(ui.calls, (Calls{statusCall("running")}));
  EXPECT_EQ(fieldsOf(state.gameProcess), fieldsOf(kNextGame));
  EXPECT_EQ(processes.held(), kNextGame.pid);

  ui.calls.clear();
  EXPECT_EQ(press(kAlt3), 1);
  EXPECT_EQ(ui.calls, lockingPassCalls())
      << "a first pass, not a narrowing of the old list";
  EXPECT_EQ(state.candidates, CandidateList{kMovedNitro});
  memory.setByte(kMovedNitro, 2);  // one used
  onLockTick(state, ui, memory);
  EXPECT_EQ(memory.writes, (Writes{{kMovedNitro, 3}}));
  ASSERT_FALSE(memory.openedWith.empty());
  for (const ProcessRecord& opened : memory.openedWith) {
    EXPECT_EQ(fieldsOf(opened), fieldsOf(kNextGame)) << "only the new process is opened";
  }
  EXPECT_EQ(memory.storedByte(kNitro), std::optional<uint8_t>{1}) << "the old address is left alone";
  expectHandlesReleased(memory);
}

TEST_F(GameLifeTest, ExitAndRestartBetweenTwoTicksFindTheNewProcess) {
  detect();
  // Both happen before the exit is handled: the new process is listed, the
  // old one is gone but still held.
  processes.exit(kGameRecord.pid);
  processes.setRunning({kExplorer, kNextGame});
  onGameExited(state, ui, processes);
  EXPECT_EQ(state.gameFound, 0);
  ui.calls.clear();
  onDetectionTick(state, ui, processes, memory);
  EXPECT_EQ(fieldsOf(state.gameProcess), fieldsOf(kNextGame));
  EXPECT_EQ(state.firstPassPending, 1);
}

TEST_F(GameLifeTest, ExitNoticedInsideAPassWaitsForThePassToEnd) {
  for (const int32_t a : {0x02900010, kNitro}) memory.setByte(a, 3);
  detect();
  processes.exit(kGameRecord.pid);
  bool noticed = false;
  ui.onStatus = [&] {
    if (noticed) return;
    noticed = true;
    onGameExited(state, ui, processes);
  };
  ui.calls.clear();
  EXPECT_EQ(press(kAlt3), 1);
  ASSERT_TRUE(noticed);
  EXPECT_EQ(ui.calls, passCalls(1, 2));
  EXPECT_EQ(state.candidates, (CandidateList{0x02900010, kNitro}));
  EXPECT_EQ(state.gameFound, 1);
  EXPECT_EQ(processes.held(), kGameRecord.pid);

  // Reported again once the pass has returned.
  ui.onStatus = nullptr;
  ui.calls.clear();
  onGameExited(state, ui, processes);
  EXPECT_EQ(ui.calls, kExitCalls);
  EXPECT_TRUE(state.candidates.empty());
}

TEST_F(GameLifeTest, ExitWithoutAGameChangesNothing) {
  struct Case {
    const char* situation;
    TrainerState state;
  };
  TrainerState initialised;
  initPassState(initialised);
  const std::vector<Case> cases = {
      {"start-up, before initPassState", TrainerState{}},
      {"initialised, game not yet found", initialised},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.situation);
    TrainerState s = c.state;
    ui.calls.clear();
    onGameExited(s, ui, processes);
    EXPECT_TRUE(ui.calls.empty());
    EXPECT_EQ(processes.releases, 0);
    EXPECT_EQ(s.firstPassPending, c.state.firstPassPending);
    EXPECT_EQ(s.scanLength, c.state.scanLength);
  }
}

// A first pass over game data can leave millions of candidates; each way of
// forgetting them gives their memory back rather than only emptying the list.
TEST_F(GameLifeTest, ForgettingTheCandidatesGivesBackTheirMemory) {
  struct Case {
    const char* how;
    std::function<void()> forget;
  };
  const std::vector<Case> cases = {
      {"the game exits", [this] { exitGame(); }},
      {"the new-search key", [this] { ASSERT_EQ(press(kNewSearchKey), 1); }},
      {"the locked address is lost",
       [this] {
         state.candidates.resize(1);
         state.candidateCount = 1;
         lockNitro(state, ui);
         memory.setByte(static_cast<uint32_t>(state.candidates[0]), 99);
         onLockTick(state, ui, memory);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    startAgainWithGameFound(3);
    ASSERT_EQ(press(kAlt3), 1);
    ASSERT_EQ(state.candidates.size(), kGamePageCount * kFakePageSize);
    c.forget();
    EXPECT_TRUE(state.candidates.empty());
    EXPECT_EQ(state.candidates.capacity(), 0u);
    memory.fillBytes(kGameMemoryStart, kGamePageCount * kFakePageSize, 0);
  }
}

// Locked, the game stops being reachable, and the lock's tick meets it
// before the exit is reported: it stops writing and says nothing yet. The
// next detection tick tells what it was: the game gone ("not running", as
// the exit itself would say), its access lost, or an address lost in a game
// that still runs. An exit reported after that changes nothing more.
TEST_F(GameLifeTest, WhatTheLockTickMeetsFirstIsToldByTheDetectionTick) {
  struct Case {
    const char* name;
    bool exits;
    std::function<void(FakeGameMemory&)> cut;
    Calls toldByDetection;
  };
  const auto unreadable = [](FakeGameMemory& m) {
    m.setPages(kGameMemoryStart, kGamePageCount, PageKind::Unbacked);
  };
  const auto refused = [](FakeGameMemory& m) { m.failOpens(true); };
  const std::vector<Case> cases = {
      {"the game exited, its reads fail", true, unreadable, kExitCalls},
      {"the game exited, its open is refused", true, refused, kExitCalls},
      {"the game runs, its page gone", false, unreadable,
       {statusCall("address_lost"), "cue FailedCue"}},
      {"the game runs, its access taken", false, refused,
       {statusCall("no_access"), "cue FailedCue"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    memory = FakeGameMemory(ReadRules::Wine);
    startAgainWithGameFound(0);
    memory.setByte(kNitro, 2);
    ASSERT_EQ(press(kAlt2), 1);
    onLockTick(state, ui, memory);
    ASSERT_EQ(memory.storedByte(kNitro), std::optional<uint8_t>{3});
    forgetCalls();

    c.cut(memory);
    if (c.exits) processes.exit(kGameRecord.pid);
    onLockTick(state, ui, memory);
    EXPECT_EQ(ui.calls, Calls{"timer Lock 0"}) << "nothing said before it is known";
    EXPECT_EQ(state.lockEngaged, 0);
    EXPECT_TRUE(memory.writes.empty());
    ui.calls.clear();
    onDetectionTick(state, ui, processes, memory);
    EXPECT_EQ(ui.calls, c.toldByDetection);
    EXPECT_EQ(state.gameFound, c.exits ? 0 : 1);
    // The system's own report of the exit comes later.
    ui.calls.clear();
    onGameExited(state, ui, processes);
    if (c.exits) EXPECT_TRUE(ui.calls.empty());
    onLockTick(state, ui, memory);
    EXPECT_TRUE(memory.writes.empty());
  }
}

// Access taken while the lock holds, seen first by the detection tick: the
// lock stops, keeps its address and says why at once, with the failure cue;
// access given back is said at the next tick, and the next press goes on
// from the kept address.
TEST_F(GameLifeTest, AccessTakenUnderTheLockAndGivenBackIsToldWithoutAPress) {
  memory.setByte(kNitro, 2);
  detect();
  ASSERT_EQ(press(kAlt2), 1);
  onLockTick(state, ui, memory);
  forgetCalls();
  memory.failOpens(true);
  onDetectionTick(state, ui, processes, memory);
  EXPECT_EQ(ui.calls, (Calls{"timer Lock 0", statusCall("no_access"), "cue FailedCue"}));
  EXPECT_EQ(state.candidates, CandidateList{kNitro});
  ui.calls.clear();
  onLockTick(state, ui, memory);
  onDetectionTick(state, ui, processes, memory);
  EXPECT_TRUE(ui.calls.empty()) << "said once";
  memory.failOpens(false);
  onDetectionTick(state, ui, processes, memory);
  EXPECT_EQ(ui.calls, (Calls{statusCall("running")}));
  EXPECT_TRUE(memory.writes.empty());
  ui.calls.clear();
  ASSERT_EQ(press(kAlt3), 1);
  EXPECT_EQ(state.candidates, CandidateList{kNitro});
  EXPECT_EQ(ui.calls, lockingPassCalls());
}

}  // namespace
