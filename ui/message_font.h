// The font the system uses for message boxes, which every installed language
// can render, at the DPI of the window it is for; the labels use it.
#pragma once

#include <windows.h>

#include <utility>

class MessageFont {
 public:
  MessageFont() = default;
  explicit MessageFont(UINT dpi);
  ~MessageFont();
  MessageFont(MessageFont&& other) noexcept : font_(std::exchange(other.font_, nullptr)) {}
  MessageFont& operator=(MessageFont&& other) noexcept;
  MessageFont(const MessageFont&) = delete;
  MessageFont& operator=(const MessageFont&) = delete;

  // nullptr when the system would not describe or create it; controls then
  // keep their default font.
  HFONT get() const { return font_; }

 private:
  HFONT font_ = nullptr;
};
