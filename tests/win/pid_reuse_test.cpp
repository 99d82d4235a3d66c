// The lock must never write into a process that was handed the identifier of
// a game that has exited. Wine hands identifiers out again first-in
// first-out, so the test makes the stand-in's identifier come round again and
// starts a second stand-in on it.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/lock.h"
#include "engine/trainer_state.h"
#include "platform/game_memory_win32.h"
#include "platform/process_list_win32.h"
#include "tests/support/expected_status.h"
#include "tests/support/identifier_cycling.h"
#include "tests/support/recording_ui.h"
#include "tests/win/stand_in_process.h"

namespace {

constexpr uint32_t kLocked = 0x02A02FFF;  // the stand-in plants 2 here
constexpr ULONGLONG kGoneTimeoutMs = 10000;

bool waitUntilGone(DWORD pid) {
  const ULONGLONG deadline = GetTickCount64() + kGoneTimeoutMs;
  while (GetTickCount64() < deadline) {
    const WinHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return true;
    Sleep(10);
  }
  return false;
}

// Starts a stand-in on the identifier of a process that has exited; nullptr,
// saying why through `failure`, when none got it.
std::unique_ptr<StandInProcess> startOnIdentifierOf(DWORD oldPid, std::string& failure) {
  std::unique_ptr<StandInProcess> successor;
  const HandOver handOver = handIdentifierTo(oldPid, [&] {
    successor = std::make_unique<StandInProcess>();
    if (!successor->failure().empty()) {
      failure = successor->failure();
      successor.reset();
      return Started::NotAtAll;
    }
    if (successor->pid() != oldPid) {
      successor.reset();  // stops it
      return Started::WithAnother;
    }
    return Started::WithTheIdentifier;
  });
  if (!handOver.handedOver && failure.empty()) failure = handOver.failure;
  return successor;
}

TEST(PidReuseTest, LockTickLeavesTheProcessThatInheritedTheGamesIdentifierAlone) {
  Win32ProcessList processes;
  Win32GameMemory memory;

  ProcessRecord game;
  {
    StandInProcess first;
    ASSERT_EQ(first.failure(), "");
    const std::optional<ProcessRecord> listed = listedProcess(processes, first.pid());
    ASSERT_TRUE(listed.has_value());
    game = *listed;
    ASSERT_TRUE(first.stop());
  }
  ASSERT_TRUE(waitUntilGone(static_cast<DWORD>(game.pid)))
      << "pid " << game.pid << " still opens " << kGoneTimeoutMs << " ms after its exit";

  std::string failure;
  const std::unique_ptr<StandInProcess> successor =
      startOnIdentifierOf(static_cast<DWORD>(game.pid), failure);
  ASSERT_NE(successor, nullptr) << "pid " << game.pid << " was not handed to a new stand-in in "
                                << kHandOverAttempts << " attempts: " << failure;

  // The identifier is live again and opens by itself...
  const std::optional<ProcessRecord> now = listedProcess(processes, successor->pid());
  ASSERT_TRUE(now.has_value());
  ASSERT_NE(now->startTime, game.startTime);
  const GameHandle current = memory.openGame(*now);
  EXPECT_NE(current, nullptr);
  memory.closeGame(current);

  // ...but not for the game's record, so the lock writes nothing.
  const GameHandle stale = memory.openGame(game);
  EXPECT_EQ(stale, nullptr);
  memory.closeGame(stale);

  TrainerState state;
  state.gameProcess = game;
  state.candidates = {static_cast<int32_t>(kLocked)};
  state.candidateCount = 1;
  state.lockEngaged = 1;
  RecordingUi ui;
  onLockTick(state, ui, memory);
  EXPECT_EQ(successor->reportedByte(kLocked), 2);
  // To the lock it is a game it cannot open: it stops, keeping the address,
  // and leaves the telling to the detection tick.
  EXPECT_EQ(ui.calls, (std::vector<std::string>{"timer Lock 0"}));
  EXPECT_EQ(state.candidates, CandidateList{static_cast<int32_t>(kLocked)});
}

// While detection holds the game, its identifier stays the game's even after
// it exits; released, the identifier goes round again.
TEST(PidReuseTest, HeldGameKeepsItsIdentifierUntilReleased) {
  Win32ProcessList processes;
  StandInProcess game;
  ASSERT_EQ(game.failure(), "");
  const DWORD pid = game.pid();
  ASSERT_TRUE(processes.holdGame(static_cast<int32_t>(pid)).has_value());
  ASSERT_TRUE(game.stop());
  ASSERT_EQ(WaitForSingleObject(processes.heldGame(), static_cast<DWORD>(kGoneTimeoutMs)), WAIT_OBJECT_0);

  long threads = 0;
  EXPECT_NE(makeNextIdentifier(pid, kThreadsPerTurn, threads), nullptr)
      << "pid " << pid << " was handed out again while held";
  const long whileHeld = threads;

  processes.releaseGame();
  threads = 0;
  EXPECT_EQ(makeNextIdentifier(pid, kThreadsPerTurn, threads), nullptr)
      << "pid " << pid << " did not come round within " << kThreadsPerTurn << " threads once released";
  std::printf("held: %ld threads never met pid %lu; released: it came round after %ld\n", whileHeld,
              static_cast<unsigned long>(pid), threads);
}

}  // namespace
