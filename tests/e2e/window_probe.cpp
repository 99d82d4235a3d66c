#include "tests/e2e/window_probe.h"

namespace {

constexpr UINT kAnswerTimeoutMs = 3000;
constexpr wchar_t kDialogClass[] = L"#32770";

WindowInfo describe(HWND window) {
  WindowInfo info{};
  info.hwnd = window;
  GetWindowThreadProcessId(window, &info.pid);
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  info.className = name;
  info.text = windowText(window);
  info.visible = IsWindowVisible(window) != FALSE;
  GetWindowRect(window, &info.rect);
  HWND parent = GetParent(window);
  if (parent != nullptr && (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) != 0) {
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&info.rect), 2);
  }
  return info;
}

BOOL CALLBACK collect(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

}  // namespace

std::wstring windowText(HWND window) {
  // For another process's window this reads the text the system keeps; it
  // does not wait on that window's thread.
  int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  int copied = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<size_t>(copied));
  return text;
}

std::vector<WindowInfo> topLevelWindows() {
  std::vector<HWND> handles;
  EnumWindows(collect, reinterpret_cast<LPARAM>(&handles));
  std::vector<WindowInfo> windows;
  for (HWND window : handles) windows.push_back(describe(window));
  return windows;
}

std::vector<WindowInfo> directChildren(HWND parent) {
  std::vector<HWND> handles;
  EnumChildWindows(parent, collect, reinterpret_cast<LPARAM>(&handles));
  std::vector<WindowInfo> children;
  for (HWND child : handles) {
    if (GetParent(child) == parent) children.push_back(describe(child));
  }
  return children;
}

HWND findMainWindow(std::wstring_view caption) {
  for (const WindowInfo& window : topLevelWindows()) {
    if (window.text == caption && window.className != kDialogClass) return window.hwnd;
  }
  return nullptr;
}

bool responds(HWND window, UINT timeoutMs) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, timeoutMs, &result) != 0;
}

LRESULT ask(HWND window, UINT message, LRESULT fallback, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  if (SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kAnswerTimeoutMs,
                          &result) == 0) {
    return fallback;
  }
  return static_cast<LRESULT>(result);
}
