#include "ui/message_font.h"

MessageFont::MessageFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    font_ = CreateFontIndirectW(&metrics.lfMessageFont);
  }
}

MessageFont::~MessageFont() {
  if (font_ != nullptr) DeleteObject(font_);
}
