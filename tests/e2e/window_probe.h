// What the driver can see of other programs' windows, read the way a screen
// reader would: captions, classes, texts and positions.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

struct WindowInfo {
  HWND hwnd;
  DWORD pid;
  std::wstring className;
  std::wstring text;
  bool visible;
  RECT rect;  // a child's relative to its parent's client area; a top-level window's on screen
};

std::vector<WindowInfo> topLevelWindows();
std::vector<WindowInfo> directChildren(HWND parent);
// The first top-level window with this caption that is not a dialog box.
HWND findMainWindow(std::wstring_view caption);
std::wstring windowText(HWND window);
// Whether the window's thread answers a message within timeoutMs.
bool responds(HWND window, UINT timeoutMs);
// SendMessageTimeout with the result, or fallback when the window does not answer.
LRESULT ask(HWND window, UINT message, LRESULT fallback, WPARAM wParam = 0, LPARAM lParam = 0);
