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

// Cycles identifiers until `pid` is next in line, running at most
// threadsPerTurn threads for each of the two turns. Returns nullptr on
// success, otherwise why it could not be done. `threads` counts the threads run.
const char* makeNextIdentifier(DWORD pid, long threadsPerTurn, long& threads);
