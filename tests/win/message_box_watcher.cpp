#include "tests/win/message_box_watcher.h"

MessageBoxWatcher::MessageBoxWatcher(DWORD threadId, DWORD holdMs, std::function<void()> onBox)
    : threadId_(threadId), holdMs_(holdMs), onBox_(std::move(onBox)) {
  thread_ = CreateThread(nullptr, 0, run, this, 0, nullptr);
}

MessageBoxWatcher::~MessageBoxWatcher() { stop(); }

void MessageBoxWatcher::stop() {
  if (thread_ == nullptr) return;
  stopping_ = true;
  WaitForSingleObject(thread_, INFINITE);
  CloseHandle(thread_);
  thread_ = nullptr;
}

std::vector<std::wstring> MessageBoxWatcher::texts() const {
  std::vector<std::wstring> texts;
  for (const SeenBox& box : boxes_) texts.push_back(box.text);
  return texts;
}

DWORD WINAPI MessageBoxWatcher::run(void* self) {
  static_cast<MessageBoxWatcher*>(self)->watch();
  return 0;
}

void MessageBoxWatcher::watch() {
  while (!stopping_) {
    const std::vector<HWND> open = messageBoxesOf(threadId_);
    if (open.empty()) {
      Sleep(10);
      continue;
    }
    const HWND box = open.front();
    boxes_.push_back({messageBoxText(box).value_or(L"<no message control>"), windowText(box),
                      messageBoxIcon(box)});
    if (onBox_) onBox_();
    // Waits for holdMs, or until the box closes before.
    for (DWORD waited = 0; waited < holdMs_ && IsWindow(box); waited += 10) Sleep(10);
    if (IsWindow(box)) boxes_.back().answered = pressOk(box);
    // Wait for the box to go before looking for the next one.
    while (!stopping_ && IsWindow(box)) Sleep(10);
  }
}
