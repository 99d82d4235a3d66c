// The main window at the prefix's display scale (LogPixels, which the test
// run sets and names in VELTRANE_LOG_PIXELS): the layout scaled, every label's
// text whole in the label's own font, and a move to a monitor of another scale.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/game_memory_win32.h"
#include "platform/process_list_win32.h"
#include "resources/texts.h"
#include "tests/support/program_texts.h"
#include "tests/support/scanned_range.h"
#include "tests/support/window_probe.h"
#include "ui/gbk_text.h"
#include "ui/main_window.h"

namespace {

// The layout at each scale, worked out by hand from the 96-DPI one (value *
// scale, halves rounded up). A label may be taller than this where its text
// needs it; whatever lies below it then moves down as much. Typed here, not
// taken from ui/main_window.h, so that a changed figure there fails.
struct ScaledLayout {
  UINT dpi;
  Rect window;
  Rect help;    // the help label
  Rect status;  // the status label
  Rect empty;   // the hotkey target label
  Rect hotkeys;  // the working keys label
};
const ScaledLayout kLayouts[] = {
    {96, {50, 50, 380, 298}, {8, 8, 352, 212}, {8, 220, 360, 24}, {296, 0, 72, 32},
     {8, 244, 360, 20}},
    {120, {63, 63, 475, 373}, {10, 10, 440, 265}, {10, 275, 450, 30}, {370, 0, 90, 40},
     {10, 305, 450, 25}},
    {144, {75, 75, 570, 447}, {12, 12, 528, 318}, {12, 330, 540, 36}, {444, 0, 108, 48},
     {12, 366, 540, 30}},
    {192, {100, 100, 760, 596}, {16, 16, 704, 424}, {16, 440, 720, 48}, {592, 0, 144, 64},
     {16, 488, 720, 40}},
};

const ScaledLayout* layoutFor(UINT dpi) {
  for (const ScaledLayout& layout : kLayouts) {
    if (layout.dpi == dpi) return &layout;
  }
  return nullptr;
}

UINT systemDpi() {
  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return static_cast<UINT>(dpi);
}

HFONT fontHandleOf(HWND control) {
  return reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
}

LOGFONTW fontOf(HWND control) {
  LOGFONTW font{};
  if (const HFONT handle = fontHandleOf(control)) GetObjectW(handle, sizeof font, &font);
  return font;
}

LOGFONTW messageFontAt(UINT dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi);
  return metrics.lfMessageFont;
}

// The size text needs in control's font, as the control would draw it.
SIZE neededSize(HWND control, const std::wstring& text, UINT format) {
  RECT client{};
  GetClientRect(control, &client);
  const HDC dc = GetDC(control);
  const HGDIOBJ previous = SelectObject(dc, fontHandleOf(control));
  RECT needed = {0, 0, client.right, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &needed, DT_CALCRECT | format);
  SelectObject(dc, previous);
  ReleaseDC(control, dc);
  return {needed.right, needed.bottom};
}

// Every text the label shows fits its client rectangle; the status line's
// and the hotkey line's on one line. With report, each needed and given size
// is printed.
void expectTextsFit(const MainWindow& window, bool report = false) {
  // A pass's number in its search, three digits wide: more presses than any
  // search takes.
  const std::wstring passNumber =
      fromGbk(texts::kPassNumberBefore) + L"999" + fromGbk(texts::kPassNumberAfter);
  struct Case {
    std::string name;
    Label label;
    std::wstring text;
  };
  std::vector<Case> cases;
  for (const ProgramText& text : kProgramTexts) {
    if (text.shown == Shown::Help) cases.push_back({text.name, Label::Help, fromGbk(*text.gbk)});
    if (text.shown == Shown::StatusLine) {
      cases.push_back({text.name, Label::Status, fromGbk(*text.gbk)});
    }
  }
  // The status lines put together with a number, at their widest: every
  // scanned byte found; the most copies the lock holds together.
  cases.push_back({"the largest count", Label::Status,
                   passNumber + fromGbk(texts::kResultsFound) + std::to_wstring(scanned::kBytes)});
  cases.push_back({"none left", Label::Status, passNumber + fromGbk(texts::kNoResultsLeft)});
  cases.push_back({"copies locked", Label::Status,
                   fromGbk(texts::kNitroLockedCopies) + L"4" +
                       fromGbk(texts::kNitroLockedCopiesEnd)});
  // Part of a group lost: three of four, one held, and its widest end.
  for (const std::string_view end : {texts::kLockedNitroLeftEnd, texts::kLockedMaybeNotNitroEnd}) {
    cases.push_back({"part of the lock lost", Label::Status,
                     fromGbk(texts::kLockedAddressesLost) + L"3" +
                         fromGbk(texts::kLockedAddressesLeft) + L"1" + fromGbk(end)});
  }
  // The hotkey line, for every set of keys that may work.
  for (unsigned mask = 0; mask < (1u << kHotkeyRows.size()); ++mask) {
    std::array<bool, kHotkeyRows.size()> registered{};
    for (size_t row = 0; row < registered.size(); ++row) registered[row] = (mask >> row) & 1;
    cases.push_back({"hotkeys " + std::to_string(mask), Label::WorkingKeys,
                     fromGbk(workingHotkeysLine(registered))});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HWND control = window.label(c.label);
    RECT client{};
    GetClientRect(control, &client);
    const SIZE needed = neededSize(control, c.text, DT_WORDBREAK | DT_NOPREFIX);
    if (report) {
      std::printf("%-24s needs %4ldx%-4ld has %4ldx%ld\n", c.name.c_str(), needed.cx, needed.cy,
                  client.right, client.bottom);
    }
    EXPECT_LE(needed.cx, client.right);
    EXPECT_LE(needed.cy, client.bottom) << "needs " << needed.cx << "x" << needed.cy << ", has "
                                        << client.right << "x" << client.bottom;
    if (c.label != Label::Help) {
      EXPECT_EQ(needed.cy, neededSize(control, c.text, DT_SINGLELINE | DT_NOPREFIX).cy)
          << "the line wraps";
    }
  }
}

// The labels sit where the layout at that DPI has them.
void expectLayout(const MainWindow& window, const ScaledLayout& layout) {
  const Rect help = childRect(window.label(Label::Help));
  const Rect status = childRect(window.label(Label::Status));
  const int growth = help.height - layout.help.height;
  EXPECT_GE(growth, 0);
  EXPECT_EQ(help, (Rect{layout.help.left, layout.help.top, layout.help.width, help.height}));
  EXPECT_EQ(status, (Rect{layout.status.left, layout.status.top + growth, layout.status.width,
                          layout.status.height}));
  EXPECT_EQ(childRect(window.label(Label::HotkeyTarget)), layout.empty);
  EXPECT_EQ(childRect(window.label(Label::WorkingKeys)),
            (Rect{layout.hotkeys.left, layout.hotkeys.top + growth, layout.hotkeys.width,
                  layout.hotkeys.height}));
  if (growth > 0) {
    // Taller only by what the text needs.
    EXPECT_EQ(help.height,
              neededSize(window.label(Label::Help), fromGbk(texts::kHelpText), DT_WORDBREAK).cy);
  }
}

class DisplayScaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dpi_ = systemDpi();
    layout_ = layoutFor(dpi_);
    ASSERT_NE(layout_, nullptr) << "no layout worked out for " << dpi_ << " DPI";
    // A hidden window: nothing here is about drawing, and it closes at once.
    window_ = std::make_unique<MainWindow>(state_, memory_, processes_);
    ASSERT_TRUE(window_->create(GetModuleHandleW(nullptr), SW_HIDE));
  }

  UINT dpi_ = 0;
  const ScaledLayout* layout_ = nullptr;
  TrainerState state_;
  Win32GameMemory memory_;
  Win32ProcessList processes_;
  std::unique_ptr<MainWindow> window_;
};

// This program carries the exe's manifest; the system reads the settings as
// it would for the exe, so a misspelt element or namespace reads as missing.
TEST(ManifestTest, DeclaresPerMonitorV2AwarenessWithSystemAwarenessElsewhere) {
  struct Case {
    const wchar_t* space;
    const wchar_t* setting;
    const wchar_t* value;
  };
  const Case cases[] = {
      {L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness",
       L"PerMonitorV2, System"},
      // Read by Windows before 10 1607, which knows no dpiAwareness.
      {L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware", L"true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.setting);
    wchar_t value[64] = {};
    SIZE_T written = 0;
    ASSERT_TRUE(QueryActCtxSettingsW(0, nullptr, c.space, c.setting, value, 64, &written))
        << "error " << GetLastError();
    EXPECT_STREQ(value, c.value);
  }
}

TEST(DisplayScalePrefixTest, ProgramsStartAtTheRequestedLogPixels) {
  const char* requested = std::getenv("VELTRANE_LOG_PIXELS");
  if (requested == nullptr) GTEST_SKIP() << "VELTRANE_LOG_PIXELS is not set";
  EXPECT_EQ(systemDpi(), static_cast<UINT>(std::atoi(requested)));
}

TEST_F(DisplayScaleTest, WindowAndLabelsAreTheLayoutScaledToTheDpi) {
  SCOPED_TRACE(testing::Message() << dpi_ << " DPI");
  expectLayout(*window_, *layout_);
  const Rect outer = windowRect(window_->handle());
  const int growth = childRect(window_->label(Label::Help)).height - layout_->help.height;
  EXPECT_EQ(outer, (Rect{layout_->window.left, layout_->window.top, layout_->window.width,
                         layout_->window.height + growth}));
  if (dpi_ == 96) {
    EXPECT_EQ(growth, 0) << "at 96 DPI the layout is the one of the table";
  }
  RECT client{};
  GetClientRect(window_->handle(), &client);
  for (const LabelRow& row : kLabelRows) {
    const Rect place = childRect(window_->label(row.label));
    EXPECT_LE(place.left + place.width, client.right) << "a label reaches out of the window";
    EXPECT_LE(place.top + place.height, client.bottom) << "a label reaches out of the window";
  }
}

TEST_F(DisplayScaleTest, EveryLabelsTextFitsItInTheMessageFontOfTheDpi) {
  SCOPED_TRACE(testing::Message() << dpi_ << " DPI");
  const LOGFONTW expected = messageFontAt(dpi_);
  for (const LabelRow& row : kLabelRows) {
    const LOGFONTW used = fontOf(window_->label(row.label));
    EXPECT_STREQ(used.lfFaceName, expected.lfFaceName);
    EXPECT_EQ(used.lfHeight, expected.lfHeight);
  }
  std::printf("at %u DPI, font height %ld:\n", dpi_, expected.lfHeight);
  expectTextsFit(*window_, true);
}

// A move to a monitor of each other scale, then back: the window takes the
// suggested rectangle, the labels the font and the layout of the new DPI.
TEST_F(DisplayScaleTest, DpiChangeTakesTheSuggestedRectangleAndLaysTheLabelsOutAgain) {
  const HWND window = window_->handle();
  std::array<Rect, kLabelRows.size()> initialLabels{};
  for (size_t i = 0; i < kLabelRows.size(); ++i) {
    initialLabels[i] = childRect(window_->label(kLabelRows[i].label));
  }
  const LOGFONTW initialFont = fontOf(window_->label(Label::Help));

  HFONT previousFont = fontHandleOf(window_->label(Label::Help));
  for (const ScaledLayout& target : kLayouts) {
    if (target.dpi == dpi_) continue;
    SCOPED_TRACE(testing::Message() << dpi_ << " DPI moved to " << target.dpi);
    // Where Windows would suggest it, a little off the scaled size.
    const Rect suggested = {target.window.left + 7, target.window.top + 3, target.window.width + 5,
                            target.window.height + 11};
    RECT asRect = {suggested.left, suggested.top, suggested.left + suggested.width,
                   suggested.top + suggested.height};
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(target.dpi, target.dpi),
                 reinterpret_cast<LPARAM>(&asRect));

    EXPECT_EQ(windowRect(window), suggested);
    expectLayout(*window_, target);
    const LOGFONTW expected = messageFontAt(target.dpi);
    for (const LabelRow& row : kLabelRows) {
      EXPECT_EQ(fontOf(window_->label(row.label)).lfHeight, expected.lfHeight);
    }
    expectTextsFit(*window_);
    EXPECT_EQ(GetObjectType(previousFont), 0u) << "the font of the old DPI was not deleted";
    previousFont = fontHandleOf(window_->label(Label::Help));
  }

  RECT back = {layout_->window.left, layout_->window.top,
               layout_->window.left + layout_->window.width,
               layout_->window.top + layout_->window.height};
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi_, dpi_), reinterpret_cast<LPARAM>(&back));
  for (size_t i = 0; i < kLabelRows.size(); ++i) {
    EXPECT_EQ(childRect(window_->label(kLabelRows[i].label)), initialLabels[i]) << "label " << i;
  }
  EXPECT_EQ(fontOf(window_->label(Label::Help)).lfHeight, initialFont.lfHeight);
}

}  // namespace
