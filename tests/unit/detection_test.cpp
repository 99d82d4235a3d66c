// Finding the game in the process list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/detection.h"
#include "tests/unit/expected_status.h"
#include "tests/unit/fake_process_list.h"
#include "tests/unit/recording_ui.h"
#include "tests/unit/test_support.h"

namespace {

const std::vector<std::string> kFoundCalls = {"timer 时钟1 0", statusCall("running")};

struct DetectionCase {
  const char* name;
  std::vector<ProcessRecord> snapshot;
  // The record kept; pid 0 when the game is not found.
  ProcessRecord found;
};

const ProcessRecord kSystem{4, "System", 11};
const ProcessRecord kExplorer{1200, "explorer.exe", 22};

TEST(Detection, RecognisesOnlyTheExactImageName) {
  const std::vector<DetectionCase> cases = {
      {"exact name among others", {kSystem, {3000, "nfs.dat", 777}, kExplorer}, {3000, "nfs.dat", 777}},
      {"upper case", {kSystem, {3000, "NFS.DAT", 1}}, {}},
      {"capital first letter", {{3000, "Nfs.dat", 1}}, {}},
      {"further extension", {{3000, "nfs.dat.exe", 1}}, {}},
      {"path prefix", {{3000, "C:\\Games\\NFS11\\nfs.dat", 1}}, {}},
      {"trailing space", {{3000, "nfs.dat ", 1}}, {}},
      {"empty name", {{3000, "", 1}}, {}},
      {"two matches: the last listed wins",
       {{3000, "nfs.dat", 5}, kExplorer, {3400, "nfs.dat", 6}, kSystem},
       {3400, "nfs.dat", 6}},
      {"empty or failed snapshot", {}, {}},
  };
  for (const DetectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    TrainerState state;
    initPassState(state);
    RecordingUi ui;
    FakeProcessList processes(c.snapshot);
    onDetectionTick(state, ui, processes);
    EXPECT_EQ(processes.calls, 1);
    if (c.found.pid != 0) {
      EXPECT_EQ(ui.calls, kFoundCalls);
      EXPECT_EQ(state.gameFound, 1);
      EXPECT_EQ(fieldsOf(state.gameProcess), fieldsOf(c.found));
    } else {
      EXPECT_TRUE(ui.calls.empty()) << "the status line is left as it was";
      EXPECT_EQ(state.gameFound, 0);
      EXPECT_EQ(state.gameProcess.pid, 0);
    }
    EXPECT_EQ(state.firstPassPending, 1);
  }
}

TEST(Detection, KeepsLookingUntilTheGameAppears) {
  TrainerState state;
  initPassState(state);
  RecordingUi ui;
  FakeProcessList without({kSystem, kExplorer});
  for (int tick = 0; tick < 3; ++tick) onDetectionTick(state, ui, without);
  EXPECT_TRUE(ui.calls.empty());
  EXPECT_EQ(state.gameFound, 0);

  FakeProcessList with({kSystem, kGameRecord, kExplorer});
  onDetectionTick(state, ui, with);
  EXPECT_EQ(ui.calls, kFoundCalls);
  EXPECT_EQ(state.gameFound, 1);
  EXPECT_EQ(fieldsOf(state.gameProcess), fieldsOf(kGameRecord));
}

}  // namespace
