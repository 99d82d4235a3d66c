#include "ui/single_copy.h"

namespace {

// Per session: another user's copy on the same machine is no concern.
constexpr wchar_t kClaimName[] = L"Local\\Veltrane.SingleCopy";
// A first copy shows its window within moments of its claim.
constexpr int kWaitSteps = 40;
constexpr DWORD kWaitStepMs = 50;

}  // namespace

SingleCopy::SingleCopy() : claim_(CreateMutexW(nullptr, FALSE, kClaimName)) {
  // Without a claim (a name taken by an object of another kind) there is no
  // way to tell; running beats refusing to.
  first_ = !claim_ || GetLastError() != ERROR_ALREADY_EXISTS;
}

bool showRunningCopy(const wchar_t* windowClass) {
  for (int step = 0; step < kWaitSteps; ++step) {
    if (const HWND window = FindWindowW(windowClass, nullptr); window != nullptr) {
      if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
      // The hotkey failure box, while it is open, rather than the window it blocks.
      SetForegroundWindow(GetLastActivePopup(window));
      return true;
    }
    Sleep(kWaitStepMs);
  }
  return false;
}
