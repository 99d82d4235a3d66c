// Running this thread's messages from a test, with a bound.
#pragma once

#include <windows.h>

#include <functional>

// Dispatches this thread's messages until done() holds or timeoutMs passes;
// returns done() at the end. WM_QUIT from an earlier window is dropped.
bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs);

// Waits, without dispatching it, for a WM_TIMER of window with this id.
bool waitForTimerTick(HWND window, UINT_PTR timerId, DWORD timeoutMs);
