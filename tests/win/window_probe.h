// Looking at windows of this process from a test: texts, rectangles,
// pixels, message pumping with a bound, and closing message boxes.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

std::wstring textOf(HWND window);
std::wstring classOf(HWND window);

struct Rect {
  int left, top, width, height;
  friend bool operator==(const Rect&, const Rect&) = default;
};
// A child's rectangle in its parent's client coordinates.
Rect childRect(HWND child);
Rect windowRect(HWND window);

// Dispatches this thread's messages until done() holds or timeoutMs passes;
// returns done() at the end. WM_QUIT from an earlier window is dropped.
bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs);

// Waits, without dispatching it, for a WM_TIMER of window with this id.
bool waitForTimerTick(HWND window, UINT_PTR timerId, DWORD timeoutMs);

// Counts the pixels of the window as drawn on screen that pass test.
int countPixels(HWND window, const std::function<bool(BYTE r, BYTE g, BYTE b)>& test);

// Watches a thread for message boxes (#32770 windows) from a thread of its
// own, and answers each one with OK after holdMs.
class MessageBoxWatcher {
 public:
  // onBox runs on the watcher's thread while the box is still open.
  MessageBoxWatcher(DWORD threadId, DWORD holdMs, std::function<void()> onBox = {});
  ~MessageBoxWatcher();
  MessageBoxWatcher(const MessageBoxWatcher&) = delete;
  MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

  // Stops watching; afterwards texts() is safe to read.
  void stop();
  // The text of every box answered, in order.
  const std::vector<std::wstring>& texts() const { return texts_; }

 private:
  static DWORD WINAPI run(void* self);
  void watch();

  DWORD threadId_;
  DWORD holdMs_;
  std::function<void()> onBox_;
  std::vector<std::wstring> texts_;
  std::atomic<bool> stopping_{false};
  HANDLE thread_ = nullptr;
};
