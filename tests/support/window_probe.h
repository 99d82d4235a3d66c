// Looking at windows, of this process or another, the way a screen reader
// would: captions, classes, texts, positions, what is drawn, and the parts of
// a message box. Used by the window tests and by the end-to-end driver.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Rect {
  int left, top, width, height;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// For another process's window this reads the text the system keeps; it does
// not wait on that window's thread.
std::wstring windowText(HWND window);
std::wstring classOf(HWND window);
// A top-level window's rectangle on screen.
Rect windowRect(HWND window);
// A child's rectangle in its parent's client coordinates.
Rect childRect(HWND child);

struct WindowInfo {
  HWND hwnd;
  DWORD pid;
  std::wstring className;
  std::wstring text;
  bool visible;
  Rect rect;  // a child's in its parent's client area, a top-level window's on screen
};

std::vector<WindowInfo> topLevelWindows();
std::vector<WindowInfo> directChildren(HWND parent);
// The first top-level window with this caption that is not a message box.
HWND findMainWindow(std::wstring_view caption);

// Whether the window's thread answers a message within timeoutMs.
bool responds(HWND window, UINT timeoutMs);
// SendMessageTimeout with the result, or fallback when the window does not answer.
LRESULT ask(HWND window, UINT message, LRESULT fallback, WPARAM wParam = 0, LPARAM lParam = 0);

// Counts the pixels of the window as drawn on screen that pass test.
int countPixels(HWND window, const std::function<bool(BYTE r, BYTE g, BYTE b)>& test);

// --- message boxes ---

bool isMessageBox(HWND window);
// The visible message boxes of one thread.
std::vector<HWND> messageBoxesOf(DWORD threadId);
// The box's message; nullopt when it has no message control.
std::optional<std::wstring> messageBoxText(HWND box);

enum class BoxIcon { None, Information, Warning, Error, Question, Other };
const char* nameOf(BoxIcon icon);
// The icon the box shows, told by the system icon it is drawn from. Only for
// a box of this process: system icons are loaded per process.
BoxIcon messageBoxIcon(HWND box);

// Presses the box's OK button; false when it has none.
bool pressOk(HWND box);
