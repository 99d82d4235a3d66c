// The program's message loop, which also waits on one kernel object: the
// game's process, so that its exit is answered at once in any state.
#pragma once

#include <windows.h>

#include <functional>

// Dispatches this thread's messages until WM_QUIT and returns its exit code.
// Before every wait it asks watched() for the object to wait on (nullptr:
// none); once that object is signalled, onSignalled() runs before any message
// waiting behind it, and must stop watching it.
int runMessageLoop(const std::function<HANDLE()>& watched, const std::function<void()>& onSignalled);
