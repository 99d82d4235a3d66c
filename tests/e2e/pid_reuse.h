// Handing a process identifier that has just been freed to a new process.
//
// Wine gives out process and thread identifiers from one pool and, once it is
// large enough, reuses freed ones first-in first-out. Short-lived threads each
// take the oldest free identifier and free it again, so they walk the queue:
// when the thread that got `pid` is gone, the queue goes round once more until
// the identifier handed out just before it comes up; then `pid` is at the head
// and the next process created gets it.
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
