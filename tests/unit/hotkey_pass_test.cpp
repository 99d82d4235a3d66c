// What the user sees and hears through a run of hotkey passes, from before
// the game is found to the locked phase.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/detection.h"
#include "engine/lock.h"
#include "engine/scan.h"
#include "tests/unit/expected_status.h"
#include "tests/unit/fake_game_memory.h"
#include "tests/unit/fake_process_list.h"
#include "tests/unit/recording_ui.h"
#include "tests/unit/started_trainer.h"
#include "tests/unit/test_support.h"

namespace {

using Calls = std::vector<std::string>;

constexpr int32_t kNitro = 0x02900ABC;

const std::string kNotRunningOnHotkey = statusCall("not_running_on_hotkey");

// The program's state as start-up leaves it: zeroed, hotkeys registered,
// initPassState run.
class HotkeyPassTest : public ::testing::Test {
 protected:
  HotkeyPassTest() { startTrainer(state, memory); }

  void detectGame() {
    FakeProcessList processes({{4, "explorer.exe", 1}, kGameRecord});
    onDetectionTick(state, ui, processes);
    ASSERT_EQ(state.gameFound, 1);
    ui.calls.clear();
  }

  int32_t press(int32_t hotkeyId) { return runHotkeyPass(state, ui, memory, hotkeyId); }

  TrainerState state;
  RecordingUi ui;
  FakeGameMemory memory{ReadRules::Windows};
};

TEST_F(HotkeyPassTest, BeforeDetectionOnlyTellsTheUserToStartTheGame) {
  for (const int32_t hotkey : {kAlt2, kAlt1}) {
    EXPECT_EQ(press(hotkey), 0);
    EXPECT_EQ(ui.calls, Calls{kNotRunningOnHotkey});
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

TEST_F(HotkeyPassTest, EachHotkeyReportsItsCount) {
  const std::vector<std::pair<int32_t, int32_t>> cases = {
      {kAlt1, 0x02900001}, {kAlt2, 0x02900002}, {kAlt3, 0x02900003}};
  for (const auto& [hotkey, holder] : cases) {
    SCOPED_TRACE(hotkey);
    state = TrainerState{};
    state.hotkeyId1 = kAlt1;
    state.hotkeyId2 = kAlt2;
    state.hotkeyId3 = kAlt3;
    initPassState(state);
    memory.setByte(0x02900001, 1);
    memory.setByte(0x02900002, 2);
    memory.setByte(0x02900003, 3);
    detectGame();
    EXPECT_EQ(press(hotkey), 1);
    EXPECT_EQ(state.candidates, CandidateList{holder});
  }
}

// After "找到结果：0" there is nothing to narrow: the next press searches the
// whole range again, for its own count, and later presses narrow that.
TEST_F(HotkeyPassTest, PressAfterAnEmptyResultStartsANewSearch) {
  detectGame();
  const Calls zero = {statusCall("results_found", "0"), "cue PassDoneCue"};
  EXPECT_EQ(press(kAlt2), 1);
  EXPECT_EQ(ui.calls, zero);
  EXPECT_EQ(state.firstPassPending, 0);

  // Still nothing: every press shows 0 again.
  ui.calls.clear();
  EXPECT_EQ(press(kAlt3), 1);
  EXPECT_EQ(ui.calls, (Calls{"timer 时钟2 0", zero[0], zero[1]}));

  for (const int32_t address : {0x02900001, 0x02900500, kNitro}) {
    memory.setByte(static_cast<uint32_t>(address), 1);
  }
  ui.calls.clear();
  memory.resetCalls();
  EXPECT_EQ(press(kAlt1), 1);
  EXPECT_EQ(ui.calls, (Calls{"timer 时钟2 0", statusCall("results_found", "3"), "cue PassDoneCue"}));
  EXPECT_EQ(state.candidates, (CandidateList{0x02900001, 0x02900500, kNitro}));
  EXPECT_EQ(state.candidateCount, 3);
  EXPECT_GT(memory.calls.readBlock, 0) << "the new search reads the range";

  // With candidates left, the next press narrows them.
  memory.setByte(0x02900001, 2);
  memory.setByte(0x02900500, 2);
  memory.setByte(0x02900ABD, 1);  // a new 1 outside the list stays unseen
  ui.calls.clear();
  EXPECT_EQ(press(kAlt1), 1);
  EXPECT_EQ(ui.calls, (Calls{statusCall("results_found", "1"), "cue PassDoneCue", "timer 时钟2 300",
                             "cue LockedCue", statusCall("locked")}));
  EXPECT_EQ(state.candidates, CandidateList{kNitro});
  expectCountMatchesList(state);
}

TEST_F(HotkeyPassTest, FirstPassFindingOneAddressLocksAtOnce) {
  memory.setByte(kNitro, 2);
  detectGame();
  EXPECT_EQ(press(kAlt2), 1);
  EXPECT_EQ(ui.calls, (Calls{statusCall("results_found", "1"), "cue PassDoneCue", "timer 时钟2 300",
                             "cue LockedCue", statusCall("locked")}));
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
  EXPECT_EQ(ui.calls, (Calls{statusCall("results_found", "4"), "cue PassDoneCue"}));

  ui.calls.clear();
  memory.setByte(0x02900010, 2);
  memory.setByte(kNitro, 2);
  memory.setByte(0x0290F000, 2);
  EXPECT_EQ(press(kAlt2), 1);
  EXPECT_EQ(ui.calls, (Calls{statusCall("results_found", "3"), "cue PassDoneCue"}));

  ui.calls.clear();
  memory.setByte(kNitro, 1);
  EXPECT_EQ(press(kAlt1), 1);
  EXPECT_EQ(ui.calls, (Calls{statusCall("results_found", "1"), "cue PassDoneCue", "timer 时钟2 300",
                             "cue LockedCue", statusCall("locked")}));
  EXPECT_EQ(state.candidates, CandidateList{kNitro});
}

class LockedPhaseTest : public HotkeyPassTest {
 protected:
  void SetUp() override {
    memory.setByte(kNitro, 2);
    detectGame();
    ASSERT_EQ(press(kAlt2), 1);
    onLockTick(state, memory);
    ASSERT_EQ(memory.storedByte(kNitro), std::optional<uint8_t>{3});
    ui.calls.clear();
    memory.resetCalls();
  }
};

TEST_F(LockedPhaseTest, Alt3KeepsTheAddressAndLocksAgain) {
  EXPECT_EQ(press(kAlt3), 1);
  EXPECT_EQ(ui.calls, (Calls{statusCall("results_found", "1"), "cue PassDoneCue", "timer 时钟2 300",
                             "cue LockedCue", statusCall("locked")}));
  EXPECT_EQ(state.candidates, CandidateList{kNitro});
  onLockTick(state, memory);
  EXPECT_EQ(memory.writes, (std::vector<FakeGameMemory::Write>{{kNitro, 3}}));
}

TEST_F(LockedPhaseTest, Alt1EmptiesTheListAndLeavesTheTimerRunning) {
  EXPECT_EQ(press(kAlt1), 1);
  // No "timer 时钟2 0": the lock timer keeps ticking over nothing.
  EXPECT_EQ(ui.calls, (Calls{statusCall("results_found", "0"), "cue PassDoneCue"}));
  EXPECT_TRUE(state.candidates.empty());
  EXPECT_EQ(state.candidateCount, 0);
  memory.resetCalls();
  onLockTick(state, memory);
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
  EXPECT_EQ(ui.calls, (Calls{"timer 时钟2 0", statusCall("results_found", "3"), "cue PassDoneCue"}));
  EXPECT_EQ(state.candidates, (CandidateList{0x02900010, kNitro, 0x0290F000}));
}

}  // namespace
