#include "ui/message_font.h"

#include "ui/display_dpi.h"

MessageFont::MessageFont(UINT dpi) {
  LOGFONTW font{};
  if (messageFontForDpi(dpi, font)) font_ = CreateFontIndirectW(&font);
}

MessageFont::~MessageFont() {
  if (font_ != nullptr) DeleteObject(font_);
}

MessageFont& MessageFont::operator=(MessageFont&& other) noexcept {
  if (this != &other) {
    if (font_ != nullptr) DeleteObject(font_);
    font_ = std::exchange(other.font_, nullptr);
  }
  return *this;
}
