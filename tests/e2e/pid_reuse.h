// Running a process of the tests under the identifier of one that has exited
// (see tests/support/identifier_cycling.h for how the identifier is made next).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// A process of the tests whose memory at `address` is watched for writes.
struct Victim {
  uint32_t address;
  DWORD watchMs;
};

struct ReuseOutcome {
  bool reused = false;  // a victim ran under the identifier
  int attempts = 0;
  long spins = 0;       // threads created and joined in all
  DWORD victimExit = 0; // see victim.h
  std::string failure;  // why no victim got the identifier
};

// Runs the victim (this program in victim mode) under `pid` and waits for it.
ReuseOutcome runVictimUnderPid(DWORD pid, const Victim& victim);
