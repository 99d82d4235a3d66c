// The font the system uses for message boxes, which every installed language
// can render; the labels use it.
#pragma once

#include <windows.h>

#include <utility>

class MessageFont {
 public:
  MessageFont();
  ~MessageFont();
  MessageFont(const MessageFont&) = delete;
  MessageFont& operator=(const MessageFont&) = delete;

  // nullptr when the system would not describe or create it; controls then
  // keep their default font.
  HFONT get() const { return font_; }

 private:
  HFONT font_ = nullptr;
};
