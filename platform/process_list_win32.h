// The system's process list, from a Toolhelp snapshot, and the game's process
// held open for as long as it runs.
#pragma once

#include <windows.h>

#include "engine/trainer_state.h"
#include "platform/win_handle.h"

class Win32ProcessList final : public ProcessList {
 public:
  // Each entry's exeName is the snapshot's wide file name as UTF-8, so an
  // ASCII name such as "nfs.dat" keeps its exact bytes and no other name can
  // be folded onto it (the ANSI code page would map unknown characters to '?'
  // and fold look-alikes such as full-width letters onto ASCII). No process is
  // opened; startTime is 0.
  std::vector<ProcessRecord> listProcesses() override;
  // Opens the process with SYNCHRONIZE and PROCESS_QUERY_LIMITED_INFORMATION,
  // and reads its image name (the file name, as UTF-8) and creation time
  // through that handle. A process that has already exited is not held.
  std::optional<ProcessRecord> holdGame(int32_t pid) override;
  void releaseGame() override { game_.reset(); }

  // The held process, signalled once it exits; nullptr when none is held.
  HANDLE heldGame() const { return game_.get(); }

 private:
  WinHandle game_;
};
