#include "tests/support/window_probe.h"

namespace {

constexpr wchar_t kMessageBoxClass[] = L"#32770";
constexpr int kMessageTextId = 0xFFFF;  // the static holding a message box's text
constexpr UINT kAnswerTimeoutMs = 3000;

Rect fromRect(const RECT& rect) {
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

WindowInfo describe(HWND window) {
  WindowInfo info{};
  info.hwnd = window;
  GetWindowThreadProcessId(window, &info.pid);
  info.className = classOf(window);
  info.text = windowText(window);
  info.visible = IsWindowVisible(window) != FALSE;
  const bool child = GetParent(window) != nullptr && (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) != 0;
  info.rect = child ? childRect(window) : windowRect(window);
  return info;
}

BOOL CALLBACK collect(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

std::vector<HWND> childrenOf(HWND parent) {
  std::vector<HWND> handles;
  EnumChildWindows(parent, collect, reinterpret_cast<LPARAM>(&handles));
  return handles;
}

}  // namespace

std::wstring windowText(HWND window) {
  // The text can change between asking its length and reading it: a longer
  // new text would come back cut to the old length. A buffer with room to
  // spare that comes back full was cut, so read again.
  for (;;) {
    const int room = GetWindowTextLengthW(window) + 2;
    std::wstring text(static_cast<size_t>(room), L'\0');
    const int copied = GetWindowTextW(window, text.data(), room);
    if (copied < room - 1) {
      text.resize(static_cast<size_t>(copied));
      return text;
    }
  }
}

std::wstring classOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

Rect windowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return fromRect(rect);
}

Rect childRect(HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return fromRect(rect);
}

std::vector<WindowInfo> topLevelWindows() {
  std::vector<HWND> handles;
  EnumWindows(collect, reinterpret_cast<LPARAM>(&handles));
  std::vector<WindowInfo> windows;
  for (HWND window : handles) windows.push_back(describe(window));
  return windows;
}

std::vector<WindowInfo> directChildren(HWND parent) {
  std::vector<WindowInfo> children;
  for (HWND child : childrenOf(parent)) {
    if (GetParent(child) == parent) children.push_back(describe(child));
  }
  return children;
}

HWND findMainWindow(std::wstring_view caption) {
  for (const WindowInfo& window : topLevelWindows()) {
    if (window.text == caption && window.className != kMessageBoxClass) return window.hwnd;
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

bool isMessageBox(HWND window) { return classOf(window) == kMessageBoxClass; }

std::vector<HWND> messageBoxesOf(DWORD threadId) {
  std::vector<HWND> windows, boxes;
  EnumThreadWindows(threadId, collect, reinterpret_cast<LPARAM>(&windows));
  for (HWND window : windows) {
    if (IsWindowVisible(window) && isMessageBox(window)) boxes.push_back(window);
  }
  return boxes;
}

std::optional<std::wstring> messageBoxText(HWND box) {
  const HWND text = GetDlgItem(box, kMessageTextId);
  if (text == nullptr) return std::nullopt;
  return windowText(text);
}

const char* nameOf(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::None:
      return "none";
    case BoxIcon::Information:
      return "information";
    case BoxIcon::Warning:
      return "warning";
    case BoxIcon::Error:
      return "error";
    case BoxIcon::Question:
      return "question";
    case BoxIcon::Other:
      return "other";
  }
  return "?";
}

BoxIcon messageBoxIcon(HWND box) {
  struct Known {
    LPCWSTR id;
    BoxIcon icon;
  };
  const Known known[] = {
      {IDI_INFORMATION, BoxIcon::Information},
      {IDI_WARNING, BoxIcon::Warning},
      {IDI_ERROR, BoxIcon::Error},
      {IDI_QUESTION, BoxIcon::Question},
  };
  // The icon is a static control of SS_ICON style; its number differs
  // between systems, so it is found by its style.
  for (HWND child : childrenOf(box)) {
    if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) continue;
    const auto shown = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
    if (shown == nullptr || !IsWindowVisible(child)) continue;
    for (const Known& k : known) {
      if (shown == LoadIconW(nullptr, k.id)) return k.icon;
    }
    return BoxIcon::Other;
  }
  return BoxIcon::None;
}

bool pressOk(HWND box) {
  const HWND button = GetDlgItem(box, IDOK);
  if (button == nullptr) return false;
  ask(button, BM_CLICK, 0);
  return true;
}
