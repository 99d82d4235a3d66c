// Making a freed process identifier the next one handed out.
//
// Wine gives out process and thread identifiers from one pool and, once it is
// large enough, reuses freed ones first-in first-out. Short-lived threads each
// take the oldest free identifier and free it again, so they walk the queue:
// when the thread that got `pid` is gone, the queue goes round once more until
// the identifier handed out just before it comes up; then `pid` is at the head
// and the next process created gets it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// Cycles identifiers until `pid` is next in line, running at most
// threadsPerTurn threads for each of the two turns. Returns nullptr on
// success, otherwise why it could not be done. `threads` counts the threads run.
const char* makeNextIdentifier(DWORD pid, long threadsPerTurn, long& threads);

// Threads run for each turn before makeNextIdentifier gives up, wherever the
// tests hand an identifier on.
inline constexpr long kThreadsPerTurn = 20000;
// Processes started in all before handIdentifierTo gives up.
inline constexpr int kHandOverAttempts = 3;

// What the process a hand-over started came to.
enum class Started {
  WithTheIdentifier,
  WithAnother,  // another program took the identifier first; the process is ended
  NotAtAll,
};

struct HandOver {
  bool handedOver = false;  // a process runs under the identifier
  int attempts = 0;         // processes started
  long threads = 0;         // threads run in all
  std::string failure;      // why no process got the identifier
};

// Makes `pid` next in line and starts a process through `start`; again while
// another program takes the identifier first, at most kHandOverAttempts times.
HandOver handIdentifierTo(DWORD pid, const std::function<Started()>& start);
