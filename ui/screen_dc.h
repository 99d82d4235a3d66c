// The screen's device context, optionally with a font selected, given back
// at the end of its scope.
#pragma once

#include <windows.h>

class ScreenDc {
 public:
  explicit ScreenDc(HFONT font = nullptr) : dc_(GetDC(nullptr)) {
    if (dc_ != nullptr && font != nullptr) previous_ = SelectObject(dc_, font);
  }
  ~ScreenDc() {
    if (dc_ == nullptr) return;
    if (previous_ != nullptr) SelectObject(dc_, previous_);
    ReleaseDC(nullptr, dc_);
  }
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;

  HDC get() const { return dc_; }

 private:
  HDC dc_;
  HGDIOBJ previous_ = nullptr;
};
