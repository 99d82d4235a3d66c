#include "tests/win/window_probe.h"

namespace {

constexpr wchar_t kDialogClass[] = L"#32770";
constexpr int kMessageBoxTextId = 0xFFFF;

struct Found {
  HWND box = nullptr;
};

BOOL CALLBACK findBox(HWND window, LPARAM found) {
  if (IsWindowVisible(window) && classOf(window) == kDialogClass) {
    reinterpret_cast<Found*>(found)->box = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

std::wstring textOf(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring classOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

Rect childRect(HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

Rect windowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  while (!done()) {
    if (GetTickCount64() >= deadline) return done();
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

bool waitForTimerTick(HWND window, UINT_PTR timerId, DWORD timeoutMs) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  while (GetTickCount64() < deadline) {
    MSG message{};
    // WM_TIMER is generated when asked for; other messages stay queued.
    while (PeekMessageW(&message, window, WM_TIMER, WM_TIMER, PM_REMOVE)) {
      if (message.wParam == timerId) return true;
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_TIMER);
  }
  return false;
}

int countPixels(HWND window, const std::function<bool(BYTE r, BYTE g, BYTE b)>& test) {
  RECT client{};
  GetClientRect(window, &client);
  const int width = client.right, height = client.bottom;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HDC screen = GetDC(window);
  const HDC memory = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
  int count = 0;
  const auto* pixel = static_cast<const BYTE*>(bits);
  for (int i = 0; bits != nullptr && i < width * height; ++i, pixel += 4) {
    if (test(pixel[2], pixel[1], pixel[0])) ++count;
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, screen);
  return count;
}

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

DWORD WINAPI MessageBoxWatcher::run(void* self) {
  static_cast<MessageBoxWatcher*>(self)->watch();
  return 0;
}

void MessageBoxWatcher::watch() {
  while (!stopping_) {
    Found found;
    EnumThreadWindows(threadId_, findBox, reinterpret_cast<LPARAM>(&found));
    if (found.box == nullptr) {
      Sleep(10);
      continue;
    }
    texts_.push_back(textOf(GetDlgItem(found.box, kMessageBoxTextId)));
    if (onBox_) onBox_();
    Sleep(holdMs_);
    SendMessageW(GetDlgItem(found.box, IDOK), BM_CLICK, 0, 0);
    // Wait for the box to go before looking for the next one.
    while (!stopping_ && IsWindow(found.box)) Sleep(10);
  }
}
