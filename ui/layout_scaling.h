// The main window's layout is stated once, in pixels at 96 DPI; these put it
// on a display of another scale.
#pragma once

#include <windows.h>

#include <cstddef>
#include <span>

struct WindowPlacement {
  int left;
  int top;
  int width;
  int height;
  friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// The DPI at which the layout's numbers are pixels (USER_DEFAULT_SCREEN_DPI).
inline constexpr UINT kLayoutDpi = 96;

// The only place where the layout is scaled: value * dpi / 96, rounded.
int scaleToDpi(int value, UINT dpi);
WindowPlacement scaleToDpi(const WindowPlacement& place, UINT dpi);

// Gives labels[which] the height its text needs when that is more than it has.
// The labels that start at or below its old bottom move down by the growth,
// and the window grows by it, so that nothing comes to overlap.
void growToFit(std::span<WindowPlacement> labels, size_t which, int neededHeight,
               WindowPlacement& window);
