// The message loop answers every message already queued before it waits: a
// wait that returned only for new input would leave the second of two
// queued messages (a second press during a pass) until some later input.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <vector>

#include "platform/win_handle.h"
#include "ui/message_loop.h"

namespace {

constexpr UINT kFirst = WM_APP + 1;
constexpr UINT kSecond = WM_APP + 2;
// Far longer than answering a queued message takes; only a loop that waits
// for new input is still waiting then.
constexpr DWORD kAnswerBoundMs = 5000;

std::vector<UINT> answered;

LRESULT CALLBACK recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kFirst || message == kSecond) {
    answered.push_back(message);
    if (message == kSecond) PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Such a loop would wait for ever, and would then answer new input only one
// message at a time, so WM_QUIT could never come out: the watchdog ends the
// test program itself, with a failure.
DWORD WINAPI watchdog(void* answeredInTime) {
  if (WaitForSingleObject(static_cast<HANDLE>(answeredInTime), kAnswerBoundMs) == WAIT_TIMEOUT) {
    std::fprintf(stderr, "FAILED: the second queued message waited for new input\n");
    std::fflush(stderr);
    ExitProcess(3);
  }
  return 0;
}

TEST(MessageLoopTest, AnswersEveryQueuedMessageWithoutWaitingForNewInput) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = recordingProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"VeltraneMessageLoopTest";
  ASSERT_NE(RegisterClassW(&windowClass), 0);
  const HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0,
                                      HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  // Both queued before the loop has looked at the queue once.
  PostMessageW(window, kFirst, 0, 0);
  PostMessageW(window, kSecond, 0, 0);

  WinHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  WinHandle thread(CreateThread(nullptr, 0, watchdog, done.get(), 0, nullptr));
  ASSERT_TRUE(thread);
  const int code = runMessageLoop([] { return HANDLE{nullptr}; }, [] {});
  SetEvent(done.get());
  WaitForSingleObject(thread.get(), INFINITE);
  DestroyWindow(window);
  UnregisterClassW(windowClass.lpszClassName, windowClass.hInstance);

  EXPECT_EQ(code, 0);
  EXPECT_EQ(answered, (std::vector<UINT>{kFirst, kSecond}));
}

}  // namespace
