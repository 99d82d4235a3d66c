#include "ui/layout_scaling.h"

int scaleToDpi(int value, UINT dpi) {
  return MulDiv(value, static_cast<int>(dpi), static_cast<int>(kLayoutDpi));
}

WindowPlacement scaleToDpi(const WindowPlacement& place, UINT dpi) {
  return {scaleToDpi(place.left, dpi), scaleToDpi(place.top, dpi), scaleToDpi(place.width, dpi),
          scaleToDpi(place.height, dpi)};
}

void growToFit(std::span<WindowPlacement> labels, size_t which, int neededHeight,
               WindowPlacement& window) {
  WindowPlacement& grown = labels[which];
  const int growth = neededHeight - grown.height;
  if (growth <= 0) return;
  const int oldBottom = grown.top + grown.height;
  grown.height = neededHeight;
  for (size_t i = 0; i < labels.size(); ++i) {
    if (i != which && labels[i].top >= oldBottom) labels[i].top += growth;
  }
  window.height += growth;
}
