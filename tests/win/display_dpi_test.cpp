// Asking the system for the message font as Windows wants to be asked: Wine
// answers calls that Windows refuses, so a stand-in refuses them here.
#include <gtest/gtest.h>

#include <cwchar>

#include "ui/display_dpi.h"

namespace {

UINT askedDpi = 0;

// SystemParametersInfoForDpi as Windows checks its arguments: the
// structure's cbSize and the size passed must both be its size.
BOOL WINAPI windowsLikeSystemParameters(UINT action, UINT size, void* data, UINT, UINT dpi) {
  auto* metrics = static_cast<NONCLIENTMETRICSW*>(data);
  if (action != SPI_GETNONCLIENTMETRICS || size != sizeof(NONCLIENTMETRICSW) ||
      metrics->cbSize != sizeof(NONCLIENTMETRICSW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  askedDpi = dpi;
  metrics->lfMessageFont = LOGFONTW{};
  metrics->lfMessageFont.lfHeight = -static_cast<LONG>(dpi / 8);
  std::wcscpy(metrics->lfMessageFont.lfFaceName, L"Stand-in Sans");
  return TRUE;
}

TEST(DisplayDpiTest, AsksForTheMessageFontTheWayWindowsAccepts) {
  for (const UINT dpi : {96u, 144u, 192u}) {
    SCOPED_TRACE(dpi);
    LOGFONTW font{};
    ASSERT_TRUE(messageFontForDpi(dpi, font, windowsLikeSystemParameters));
    EXPECT_EQ(askedDpi, dpi);
    EXPECT_EQ(font.lfHeight, -static_cast<LONG>(dpi / 8));
    EXPECT_STREQ(font.lfFaceName, L"Stand-in Sans");
  }
}

}  // namespace
