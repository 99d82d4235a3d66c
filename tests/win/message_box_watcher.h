// Answers the message boxes of a thread, as a user would, and notes what
// each one said.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/window_probe.h"

struct SeenBox {
  std::wstring text;
  std::wstring caption;
  BoxIcon icon;
  bool answered = false;  // still open after holdMs, and answered with OK
};

// Watches a thread for message boxes from a thread of its own, and answers
// each one still open after holdMs with OK.
class MessageBoxWatcher {
 public:
  // onBox runs on the watcher's thread while the box is still open.
  MessageBoxWatcher(DWORD threadId, DWORD holdMs, std::function<void()> onBox = {});
  ~MessageBoxWatcher();
  MessageBoxWatcher(const MessageBoxWatcher&) = delete;
  MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

  // Stops watching; afterwards boxes() and texts() are safe to read.
  void stop();
  // Every box answered, in order.
  const std::vector<SeenBox>& boxes() const { return boxes_; }
  std::vector<std::wstring> texts() const;

 private:
  static DWORD WINAPI run(void* self);
  void watch();

  DWORD threadId_;
  DWORD holdMs_;
  std::function<void()> onBox_;
  std::vector<SeenBox> boxes_;
  std::atomic<bool> stopping_{false};
  HANDLE thread_ = nullptr;
};
