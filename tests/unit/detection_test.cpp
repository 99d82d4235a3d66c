// Finding the game in the process list and holding it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/hotkey_pass.h"
#include "engine/detection.h"
#include "tests/support/expected_status.h"
#include "tests/unit/fake_game_memory.h"
#include "tests/unit/fake_process_list.h"
#include "tests/support/recording_ui.h"
#include "tests/unit/test_support.h"

namespace {

// The detection timer keeps ticking once the game is found: its ticks then
// look at the held game.
const std::vector<std::string> kFoundCalls = {statusCall("running")};

const ProcessRecord kSystem{4, "System", 11};
const ProcessRecord kExplorer{1200, "explorer.exe", 22};
const ProcessRecord kNoGame{};
const ProcessRecord kGame3000{3000, "nfs.dat", 777};
const ProcessRecord kGame3400{3400, "nfs.dat", 6};
const ProcessRecord kGame2000{2000, "nfs.dat", 8};

// The trainer as start-up leaves it, beside a table of running processes,
// and one detection timer tick of detection over them.
struct StartedDetection {
  explicit StartedDetection(std::vector<ProcessRecord> running) : processes(std::move(running)) {
    initPassState(state);
  }
  void tick() { onDetectionTick(state, ui, processes, memory); }

  TrainerState state;
  RecordingUi ui;
  FakeGameMemory memory{ReadRules::Windows};
  FakeProcessList processes;
};

struct DetectionCase {
  const char* name;
  std::vector<ProcessRecord> running;
  // The record kept; pid 0 when the game is not found.
  ProcessRecord found;
  // The identifiers opened, in order: only entries listed as nfs.dat.
  std::vector<int32_t> opened;
};

TEST(Detection, RecognisesOnlyTheExactImageNameAndOpensNothingElse) {
  const std::vector<DetectionCase> cases = {
      {"exact name among others", {kSystem, kGame3000, kExplorer}, kGame3000, {3000}},
      {"upper case", {kSystem, {3000, "NFS.DAT", 1}}, kNoGame, {}},
      {"capital first letter", {{3000, "Nfs.dat", 1}}, kNoGame, {}},
      {"further extension", {{3000, "nfs.dat.exe", 1}}, kNoGame, {}},
      {"path prefix", {{3000, "C:\\Games\\NFS11\\nfs.dat", 1}}, kNoGame, {}},
      {"trailing space", {{3000, "nfs.dat ", 1}}, kNoGame, {}},
      {"empty name", {{3000, "", 1}}, kNoGame, {}},
      {"two matches: the last listed wins",
       {{3000, "nfs.dat", 5}, kExplorer, kGame3400, kSystem},
       kGame3400,
       {3400}},
      {"empty or failed snapshot", {}, kNoGame, {}},
  };
  for (const DetectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartedDetection run(c.running);
    auto& [state, ui, memory, processes] = run;
    run.tick();
    EXPECT_EQ(processes.listings, 1);
    EXPECT_EQ(processes.opened, c.opened);
    if (c.found.pid != 0) {
      EXPECT_EQ(ui.calls, kFoundCalls);
      EXPECT_EQ(state.gameFound, 1);
      EXPECT_EQ(fieldsOf(state.gameProcess), fieldsOf(c.found)) << "the start time comes from the open";
      EXPECT_EQ(processes.held(), c.found.pid);
    } else {
      EXPECT_TRUE(ui.calls.empty()) << "the status line is left as it was";
      EXPECT_EQ(state.gameFound, 0);
      EXPECT_EQ(state.gameProcess.pid, 0);
      EXPECT_EQ(processes.held(), std::nullopt);
    }
    EXPECT_EQ(state.firstPassPending, 1);
  }
}

// Between the listing and the open the listed game can exit, and its
// identifier can go to another process: only a process that opens as
// nfs.dat is the game.
TEST(Detection, HoldsOnlyAProcessThatOpensAsTheGame) {
  struct Case {
    const char* name;
    std::vector<ProcessRecord> listed;
    std::vector<ProcessRecord> running;
    ProcessRecord found;
    std::vector<int32_t> opened;
  };
  const std::vector<Case> cases = {
      {"the listed game has exited", {{3000, "nfs.dat", 0}}, {kSystem}, kNoGame, {3000}},
      {"its identifier went to another program",
       {{3000, "nfs.dat", 0}},
       {{3000, "notepad.exe", 9}},
       kNoGame,
       {3000}},
      {"the last listed has gone, the one before runs",
       {{2000, "nfs.dat", 0}, {3000, "nfs.dat", 0}},
       {kGame2000, {3000, "calc.exe", 9}},
       kGame2000,
       {3000, 2000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartedDetection run(c.running);
    auto& [state, ui, memory, processes] = run;
    processes.setSnapshot(c.listed);
    run.tick();
    EXPECT_EQ(processes.opened, c.opened);
    EXPECT_EQ(fieldsOf(state.gameProcess), fieldsOf(c.found));
    EXPECT_EQ(state.gameFound, c.found.pid != 0 ? 1 : 0);
    EXPECT_EQ(processes.held(), c.found.pid != 0 ? std::optional<int32_t>(c.found.pid) : std::nullopt)
        << "a process that is not the game is not kept open";
    EXPECT_EQ(ui.calls, c.found.pid != 0 ? kFoundCalls : std::vector<std::string>{});
  }
}

TEST(Detection, KeepsLookingUntilTheGameAppearsThenHoldsIt) {
  StartedDetection run({kSystem, kExplorer});
  auto& [state, ui, memory, processes] = run;
  for (int tick = 0; tick < 3; ++tick) run.tick();
  EXPECT_TRUE(ui.calls.empty());
  EXPECT_EQ(state.gameFound, 0);
  EXPECT_TRUE(processes.opened.empty()) << "no process but nfs.dat is opened";

  processes.setRunning({kSystem, kGameRecord, kExplorer});
  run.tick();
  EXPECT_EQ(ui.calls, kFoundCalls);
  EXPECT_EQ(state.gameFound, 1);
  EXPECT_EQ(fieldsOf(state.gameProcess), fieldsOf(kGameRecord));

  // A later tick holds on to the game it found, even when a second copy of
  // the game runs by then, and says nothing while nothing changed.
  const ProcessRecord second{5000, "nfs.dat", 99};
  processes.setRunning({kSystem, kGameRecord, second});
  run.tick();
  EXPECT_EQ(ui.calls, kFoundCalls);
  EXPECT_EQ(fieldsOf(state.gameProcess), fieldsOf(kGameRecord));
  EXPECT_EQ(processes.held(), kGameRecord.pid);
  EXPECT_EQ(processes.listings, 5);
  EXPECT_EQ(processes.opened, std::vector<int32_t>{kGameRecord.pid});
}

// A game run with more rights than this program lets it list and hold the
// process, not read and write its memory. Detection finds that out at once
// and says so, instead of promising passes that could only fail; the game
// stays held, so that its exit is still noticed.
TEST(Detection, AGameThatCannotBeOpenedForItsMemoryIsHeldAndReported) {
  struct Case {
    const char* name;
    bool opens;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"memory open refused", false, {statusCall("no_access"), "cue FailedCue"}},
      {"memory open granted", true, kFoundCalls},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartedDetection run({kSystem, kGameRecord});
    auto& [state, ui, memory, processes] = run;
    memory.failOpens(!c.opens);
    run.tick();
    EXPECT_EQ(ui.calls, c.calls);
    EXPECT_EQ(state.gameFound, 1);
    EXPECT_EQ(processes.held(), kGameRecord.pid);
    ASSERT_EQ(memory.openedWith.size(), 1u);
    EXPECT_EQ(fieldsOf(memory.openedWith[0]), fieldsOf(kGameRecord)) << "the process held";
    expectHandlesReleased(memory);
  }
}

}  // namespace

namespace {

// Once the game is found, each detection tick looks at it: access lost or
// given back is told at the tick that sees it, without a press, the failure
// cue only for the loss and only once; a game no longer listed has exited.
// No tick writes into the game.
TEST(Detection, TicksAfterTheFindFollowTheGamesAccessAndItsExit) {
  using Calls = std::vector<std::string>;
  struct Step {
    const char* what;
    bool opens;
    bool listed;
    Calls calls;
  };
  const Calls kLost = {statusCall("no_access"), "cue FailedCue"};
  const Calls kBack = {statusCall("running")};
  const Calls kGone = {"timer Lock 0", statusCall("not_running"), "timer Detection 500"};
  const std::vector<Step> steps = {
      {"still there", true, true, {}},
      {"access refused", false, true, kLost},
      {"still refused", false, true, {}},
      {"given back", true, true, kBack},
      {"still granted", true, true, {}},
      {"refused again", false, true, kLost},
      {"gone while refused", false, false, kGone},
  };
  StartedDetection run({kSystem, kGameRecord});
  auto& [state, ui, memory, processes] = run;
  run.tick();
  ASSERT_EQ(state.gameFound, 1);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    ui.calls.clear();
    memory.failOpens(!step.opens);
    if (!step.listed) processes.exit(kGameRecord.pid);
    run.tick();
    EXPECT_EQ(ui.calls, step.calls);
    EXPECT_EQ(state.gameFound, step.listed ? 1 : 0);
    EXPECT_TRUE(memory.writes.empty());
    EXPECT_EQ(memory.calls.readByte + memory.calls.readBlock + memory.calls.queryRegion, 0)
        << "a look at the game reads none of its memory";
    expectHandlesReleased(memory);
  }
  // A failed snapshot lists nothing: the game is not taken for gone.
  StartedDetection failed({kSystem, kGameRecord});
  failed.tick();
  failed.processes.setSnapshot({});
  failed.ui.calls.clear();
  failed.tick();
  EXPECT_TRUE(failed.ui.calls.empty());
  EXPECT_EQ(failed.state.gameFound, 1);
}

}  // namespace
