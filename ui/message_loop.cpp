#include "ui/message_loop.h"

int runMessageLoop(const std::function<HANDLE()>& watched, const std::function<void()>& onSignalled) {
  for (;;) {
    const HANDLE object = watched();
    const DWORD count = object != nullptr ? 1 : 0;
    // Returns while any message is queued, seen or not; when the object is
    // signalled too, its index comes first, so one message at a time keeps
    // the exit ahead of everything queued behind it.
    const DWORD woken = MsgWaitForMultipleObjectsEx(count, &object, INFINITE, QS_ALLINPUT,
                                                    MWMO_INPUTAVAILABLE);
    if (count == 1 && woken == WAIT_OBJECT_0) {
      onSignalled();
      continue;
    }
    MSG message{};
    if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return static_cast<int>(message.wParam);
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}
