// The system's process list, from a Toolhelp snapshot.
#pragma once

#include "engine/trainer_state.h"

class Win32ProcessList final : public ProcessList {
 public:
  // Each entry's exeName is the snapshot's wide file name as UTF-8, so an
  // ASCII name such as "nfs.dat" keeps its exact bytes and no other name can
  // be folded onto it (the ANSI code page would map unknown characters to '?'
  // and fold look-alikes such as full-width letters onto ASCII). startTime is
  // the creation time, or 0 when the process cannot be asked.
  std::vector<ProcessRecord> listProcesses() override;
};
