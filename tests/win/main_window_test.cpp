// The main window created in this process on the fixture's display: layout,
// texts, colours, font, timers, start-up and hotkey dispatch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/lock.h"
#include "engine/scan.h"
#include "platform/game_memory_win32.h"
#include "platform/process_list_win32.h"
#include "resources/texts.h"
#include "tests/support/expected_texts.h"
#include "tests/support/process_access.h"
#include "tests/support/program_texts.h"
#include "tests/support/scanned_range.h"
#include "tests/support/window_probe.h"
#include "tests/win/message_box_watcher.h"
#include "tests/win/message_pump.h"
#include "tests/win/win_stand_in_layout.h"
#include "tests/win/stand_in_process.h"
#include "ui/cues.h"
#include "ui/gbk_text.h"
#include "ui/main_window.h"
#include "ui/message_loop.h"

namespace {

// The texts as they must read (tests/support/expected_texts.txt), in UTF-16,
// so that a wrong byte in the program's code page 936 texts fails.
std::wstring expected(const char* name) {
  static const ExpectedTexts texts = ExpectedTexts::load();
  const std::string utf8 = texts.utf8(name);
  std::wstring utf16(utf8.size(), L'\0');
  utf16.resize(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                                       static_cast<int>(utf8.size()), utf16.data(),
                                                       static_cast<int>(utf16.size()))));
  return utf16;
}

constexpr DWORD kTickTimeoutMs = 3000;  // several periods of either timer
// Several lock periods: long enough for a lock that still ran to write.
constexpr DWORD kQuietMs = 1000;

using Block = std::vector<std::byte>;

// What the player hands to the sound output for one cue: its block, then
// the silence after it (tests/win/cue_block_test.cpp).
Block blockOf(Cue cue) {
  const std::span<const std::byte> parts[] = {cueBlock(cue)};
  return cueSoundBlock(parts);
}

// What the locking press sounds: the lock's cue alone, no chime before it.
Block lockingPressBlock() { return blockOf(Cue::LockedCue); }

// The status of the pass that is number in its search and leaves count
// candidates, more than one.
std::wstring passStatus(int number, int count) {
  return expected("pass_number_before") + std::to_wstring(number) + expected("pass_number_after") +
         expected("results_found") + std::to_wstring(count);
}

// What the working keys label reads with the keys of these rows (0 for Alt+1 .. 3 for
// Ctrl+Alt+N) working and the others held elsewhere.
std::wstring expectedHotkeyLine(std::initializer_list<int> working) {
  const char* const names[] = {"hotkey_name_1", "hotkey_name_2", "hotkey_name_3", "hotkey_name_new"};
  std::wstring works, taken;
  for (int row = 0; row < 4; ++row) {
    std::wstring& list = std::find(working.begin(), working.end(), row) != working.end() ? works : taken;
    list += (list.empty() ? L"" : L" ") + expected(names[row]);
  }
  std::wstring line = expected("hotkeys_working") + (works.empty() ? expected("hotkeys_none") : works);
  if (!taken.empty()) line += L"  " + expected("hotkeys_taken") + taken;
  return line;
}

// The failure box's text with the rows of these failure texts failed: each
// one's line, then why and what to do.
std::wstring expectedFailureBox(std::initializer_list<const char*> failed) {
  std::wstring text;
  for (const char* name : failed) text += expected(name) + L"\r\n";
  for (const char* line : {"hotkey_taken_cause", "hotkey_taken_remedy", "hotkey_taken_retry",
                           "hotkey_taken_closes"}) {
    text += L"\r\n" + expected(line);
  }
  return text;
}

// The hotkeys as the user presses them, by the identifier each one carries.
void press(HWND window, int32_t hotkeyId) {
  PostMessageW(window, WM_HOTKEY, static_cast<WPARAM>(hotkeyId), 0);
}

bool isRed(BYTE r, BYTE g, BYTE b) { return r > 200 && g < 90 && b < 90; }
bool isDark(BYTE r, BYTE g, BYTE b) { return r < 90 && g < 90 && b < 90; }

// Hotkeys held elsewhere, as another program would hold them: by a hidden
// message-only window of this thread, which gives back whatever it still
// holds when it goes.
class HotkeyHolder {
 public:
  HotkeyHolder()
      : window_(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                nullptr)) {}
  ~HotkeyHolder() {
    for (const int id : held_) UnregisterHotKey(window_, id);
    DestroyWindow(window_);
  }
  HotkeyHolder(const HotkeyHolder&) = delete;
  HotkeyHolder& operator=(const HotkeyHolder&) = delete;

  // False when the key is held already, by this program or another.
  bool hold(int id, UINT modifiers, UINT key) {
    if (!RegisterHotKey(window_, id, modifiers, key)) return false;
    held_.push_back(id);
    return true;
  }
  void release(int id) {
    UnregisterHotKey(window_, id);
    std::erase(held_, id);
  }

 private:
  HWND window_;
  std::vector<int> held_;
};

TEST(GbkTextTest, EveryProgramTextConvertsToItsUtf16Form) {
  for (const ProgramText& text : kProgramTexts) {
    SCOPED_TRACE(text.name);
    EXPECT_EQ(fromGbk(*text.gbk), expected(text.name));
  }
}

TEST(GbkTextTest, EachHotkeyRowNamesItsOwnFailureText) {
  // In registration order.
  const char* const names[] = {"hotkey_failed_1", "hotkey_failed_2", "hotkey_failed_3",
                               "hotkey_failed_new"};
  static_assert(std::size(names) == kHotkeyRows.size());
  for (size_t i = 0; i < kHotkeyRows.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(fromGbk(*kHotkeyRows[i].failureText), expected(names[i]));
  }
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window of an earlier test posted WM_QUIT when it was destroyed; left
    // in the queue it would end a message box at once.
    MSG quit{};
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    window_ = std::make_unique<MainWindow>(
        state_, memory_, processes_,
        [this](std::span<const std::byte> block) { played_.emplace_back(block.begin(), block.end()); });
    ASSERT_TRUE(window_->create(GetModuleHandleW(nullptr), SW_SHOWNOACTIVATE));
  }

  // Pumps until n blocks have been played in all.
  bool pumpUntilPlayed(size_t n) {
    return pumpUntil([&] { return played_.size() >= n; }, kTickTimeoutMs);
  }

  // The last block played; none (an empty block) when nothing was.
  Block lastPlayed() const { return played_.empty() ? Block{} : played_.back(); }

  HWND label(Label which) const { return window_->label(which); }

  // Starts up with a watcher answering any message box, as a user would.
  std::vector<std::wstring> startUp(DWORD holdMs, std::function<void()> onBox = {}) {
    MessageBoxWatcher watcher(GetCurrentThreadId(), holdMs, std::move(onBox));
    window_->onWindowCreated();
    watcher.stop();
    seenBoxes_ = watcher.boxes();
    return watcher.texts();
  }

  std::vector<SeenBox> seenBoxes_;  // of the last startUp
  // Every block the window handed to the sound output, in order; before the
  // window, which plays into it until it is destroyed.
  std::vector<Block> played_;

  TrainerState state_;
  Win32GameMemory memory_;
  Win32ProcessList processes_;
  std::unique_ptr<MainWindow> window_;
};

Rect rectOf(const WindowPlacement& place) { return {place.left, place.top, place.width, place.height}; }

// Where ui/main_window.h puts them at the fixture's 96 DPI; the figures
// themselves are checked on their own by the display scale tests' table.
TEST_F(MainWindowTest, WindowAndLabelsSitWhereTheLayoutPutsThem) {
  EXPECT_EQ(windowText(window_->handle()), expected("caption"));
  EXPECT_EQ(windowRect(window_->handle()), rectOf(kMainWindowPlacement));
  for (const LabelRow& row : kLabelRows) {
    SCOPED_TRACE(testing::Message() << "标签" << static_cast<int>(row.label) + 1);
    const HWND control = label(row.label);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(GetParent(control), window_->handle());
    EXPECT_EQ(_wcsicmp(classOf(control).c_str(), L"static"), 0);
    EXPECT_TRUE(IsWindowVisible(control));
    EXPECT_EQ(childRect(control), rectOf(row.place));
  }
}

TEST_F(MainWindowTest, LabelsShowTheHelpTextAndTheInitialStatus) {
  EXPECT_EQ(windowText(label(Label::Help)), expected("help"));
  EXPECT_EQ(windowText(label(Label::Help)), fromGbk(texts::kHelpText));
  EXPECT_EQ(windowText(label(Label::Status)), expected("not_running"));
  EXPECT_EQ(windowText(label(Label::Status)), fromGbk(texts::kGameNotRunning));
  EXPECT_EQ(windowText(label(Label::HotkeyTarget)), L"");
  EXPECT_EQ(windowText(label(Label::WorkingKeys)), L"") << "before the hotkeys are registered";
}

TEST_F(MainWindowTest, ShowStatusReplacesTheWholeStatusLine) {
  window_->showStatus(texts::kGameNotRunningOnHotkey);
  window_->showStatus(texts::kNitroLocked);
  EXPECT_EQ(windowText(label(Label::Status)), expected("locked"));
  EXPECT_EQ(windowText(label(Label::Help)), expected("help"));
}

TEST_F(MainWindowTest, StatusLineIsRedAndHelpTextBlack) {
  struct Case {
    const char* name;
    Label label;
    COLORREF color;
  };
  const Case cases[] = {
      {"the help label", Label::Help, RGB(0, 0, 0)},
      {"the status label", Label::Status, RGB(255, 0, 0)},
  };
  const HDC dc = CreateCompatibleDC(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetTextColor(dc, RGB(1, 2, 3));
    SendMessageW(window_->handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(label(c.label)));
    EXPECT_EQ(GetTextColor(dc), c.color);
  }
  DeleteDC(dc);

  // And as drawn on the display: red glyphs in the status line only.
  RedrawWindow(window_->handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  EXPECT_GT(countPixels(label(Label::Status), isRed), 50);
  EXPECT_EQ(countPixels(label(Label::Status), isDark), 0);
  EXPECT_GT(countPixels(label(Label::Help), isDark), 500);
  EXPECT_EQ(countPixels(label(Label::Help), isRed), 0);
}

TEST_F(MainWindowTest, LabelsUseTheSystemMessageFont) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  for (const LabelRow& row : kLabelRows) {
    const auto font = reinterpret_cast<HFONT>(SendMessageW(label(row.label), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTW used{};
    ASSERT_NE(GetObjectW(font, sizeof used, &used), 0);
    EXPECT_STREQ(used.lfFaceName, metrics.lfMessageFont.lfFaceName);
    EXPECT_EQ(used.lfHeight, metrics.lfMessageFont.lfHeight);
  }
}

TEST_F(MainWindowTest, DetectionTimerRunsFromCreationAndTheLockTimerOnlyWhenStarted) {
  EXPECT_TRUE(waitForTimerTick(window_->handle(), timerId(Timer::Detection), kTickTimeoutMs))
      << "no detection timer tick within " << kTickTimeoutMs << " ms of creation";
  // A timer that does not exist cannot be killed.
  EXPECT_FALSE(KillTimer(window_->handle(), timerId(Timer::Lock))) << "the lock timer runs before the lock";

  window_->setTimerPeriod(Timer::Lock, 300);
  EXPECT_TRUE(waitForTimerTick(window_->handle(), timerId(Timer::Lock), kTickTimeoutMs));
  window_->setTimerPeriod(Timer::Lock, 0);
  EXPECT_FALSE(KillTimer(window_->handle(), timerId(Timer::Lock))) << "the lock timer still runs after period 0";
  window_->setTimerPeriod(Timer::Detection, 0);
  EXPECT_FALSE(KillTimer(window_->handle(), timerId(Timer::Detection))) << "the detection timer still runs after period 0";
}

TEST_F(MainWindowTest, StartUpRegistersFourDistinctHotkeysAndInitialisesTheState) {
  const std::vector<std::wstring> boxes = startUp(0);
  EXPECT_TRUE(boxes.empty()) << "unexpected message box: " << testing::PrintToString(boxes);
  const int32_t ids[] = {state_.hotkeyId1, state_.hotkeyId2, state_.hotkeyId3, state_.hotkeyIdNewSearch};
  for (size_t i = 0; i < std::size(ids); ++i) {
    EXPECT_NE(ids[i], 0) << "hotkey " << i;
    for (size_t j = 0; j < i; ++j) EXPECT_NE(ids[i], ids[j]) << "hotkeys " << j << " and " << i;
  }
  EXPECT_EQ(state_.scanLength, kScanLength);
  EXPECT_EQ(state_.firstPassPending, 1);
  EXPECT_EQ(windowText(label(Label::WorkingKeys)), expectedHotkeyLine({0, 1, 2, 3}));
  EXPECT_FALSE(KillTimer(window_->handle(), timerId(Timer::HotkeyRetry))) << "the hotkey retry timer runs with every key held";
  // Held by this window, so nobody else can take them.
  {
    HotkeyHolder other;
    EXPECT_FALSE(other.hold(77, MOD_ALT, 0x32));
    EXPECT_FALSE(other.hold(78, MOD_CONTROL | MOD_ALT, 'N')) << "Ctrl+Alt+N is free";
  }
  EXPECT_TRUE(played_.empty()) << "start-up sounds nothing";
}

TEST_F(MainWindowTest, ClosingTheWindowReleasesTheHotkeysAndEndsTheLoop) {
  ASSERT_TRUE(startUp(0).empty());
  DestroyWindow(window_->handle());
  EXPECT_EQ(window_->handle(), nullptr);
  MSG message{};
  EXPECT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "no WM_QUIT posted";
  HotkeyHolder other;
  for (UINT key = 0x31; key <= 0x33; ++key) {
    EXPECT_TRUE(other.hold(static_cast<int>(key), MOD_ALT, key)) << "Alt+" << key - 0x30;
    other.release(static_cast<int>(key));
  }
  EXPECT_TRUE(other.hold(4, MOD_CONTROL | MOD_ALT, 'N')) << "Ctrl+Alt+N";
}

// Alt+1 and Alt+3 held elsewhere: one box names both, once the state is
// initialised (so that detection runs behind the box), under the window's
// caption with a warning icon; the working keys label says which keys work,
// and Alt+2 still works.
TEST_F(MainWindowTest, EveryFailedHotkeyIsShownOnceTheStateIsInitialised) {
  int32_t scanLengthDuringBox = -1;
  std::wstring lineDuringBox;
  std::vector<std::wstring> boxes;
  HotkeyHolder holder;
  ASSERT_TRUE(holder.hold(1, MOD_ALT, 0x31));
  ASSERT_TRUE(holder.hold(3, MOD_ALT, 0x33));
  boxes = startUp(0, [&] {
    scanLengthDuringBox = state_.scanLength;
    lineDuringBox = windowText(label(Label::WorkingKeys));
  });

  EXPECT_EQ(boxes, std::vector<std::wstring>{expectedFailureBox({"hotkey_failed_1", "hotkey_failed_3"})});
  ASSERT_EQ(seenBoxes_.size(), 1u);
  EXPECT_EQ(seenBoxes_[0].caption, expected("caption"));
  EXPECT_STREQ(nameOf(seenBoxes_[0].icon), nameOf(BoxIcon::Warning));
  EXPECT_EQ(scanLengthDuringBox, kScanLength) << "the state was not initialised behind the box";
  EXPECT_EQ(lineDuringBox, expectedHotkeyLine({1, 3}));
  EXPECT_EQ(state_.hotkeyId1, 0);
  EXPECT_NE(state_.hotkeyId2, 0);
  EXPECT_EQ(state_.hotkeyId3, 0);
  EXPECT_EQ(state_.scanLength, kScanLength);
}

// Every key held elsewhere: the one box names all four, under the window's
// caption with a warning icon.
TEST_F(MainWindowTest, EveryHotkeyHeldElsewhereIsShownInOneBox) {
  HotkeyHolder holder;
  for (const HotkeyRow& row : kHotkeyRows) {
    ASSERT_TRUE(holder.hold(row.id, row.modifiers & ~MOD_NOREPEAT, row.virtualKey));
  }
  EXPECT_EQ(startUp(0), std::vector<std::wstring>{expectedFailureBox(
                            {"hotkey_failed_1", "hotkey_failed_2", "hotkey_failed_3", "hotkey_failed_new"})});
  ASSERT_EQ(seenBoxes_.size(), 1u);
  EXPECT_EQ(seenBoxes_[0].caption, expected("caption"));
  EXPECT_STREQ(nameOf(seenBoxes_[0].icon), nameOf(BoxIcon::Warning));
  EXPECT_EQ(windowText(label(Label::WorkingKeys)), expectedHotkeyLine({}));
}

// Keys held by a window of another thread, which gives them back when told
// to from any thread, as a program closed by the player does.
class ThreadHotkeyHolder {
 public:
  explicit ThreadHotkeyHolder(std::vector<const HotkeyRow*> rows) : rows_(std::move(rows)) {
    for (HANDLE& event : release_) event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, run, this, 0, nullptr);
    WaitForSingleObject(ready_, INFINITE);
  }
  ~ThreadHotkeyHolder() {
    for (size_t i = 0; i < rows_.size(); ++i) release(i);
    WaitForSingleObject(thread_, INFINITE);
    for (HANDLE handle : {thread_, ready_, release_[0], release_[1], release_[2], release_[3]}) {
      CloseHandle(handle);
    }
  }
  ThreadHotkeyHolder(const ThreadHotkeyHolder&) = delete;
  ThreadHotkeyHolder& operator=(const ThreadHotkeyHolder&) = delete;

  bool holdsAll() const { return holdsAll_; }
  // Gives back the i-th key it was given.
  void release(size_t i) { SetEvent(release_[i]); }

 private:
  static DWORD WINAPI run(void* self) {
    static_cast<ThreadHotkeyHolder*>(self)->hold();
    return 0;
  }
  void hold() {
    const HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        nullptr, nullptr);
    holdsAll_ = true;
    for (const HotkeyRow* row : rows_) {
      holdsAll_ = RegisterHotKey(window, row->id, row->modifiers & ~MOD_NOREPEAT, row->virtualKey) &&
                  holdsAll_;
    }
    SetEvent(ready_);
    std::vector<bool> held(rows_.size(), true);
    while (std::find(held.begin(), held.end(), true) != held.end()) {
      const DWORD woke = MsgWaitForMultipleObjects(static_cast<DWORD>(rows_.size()), release_, FALSE,
                                                   INFINITE, QS_ALLINPUT);
      if (woke >= WAIT_OBJECT_0 + rows_.size()) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        continue;
      }
      const size_t i = woke - WAIT_OBJECT_0;
      if (held[i]) UnregisterHotKey(window, rows_[i]->id);
      held[i] = false;
    }
    DestroyWindow(window);
  }

  std::vector<const HotkeyRow*> rows_;
  HANDLE release_[4] = {};
  HANDLE ready_ = nullptr;
  HANDLE thread_ = nullptr;
  bool holdsAll_ = false;
};

// Keys given back while the failure box is open: once every one is back
// (taken by the retry timer), the box closes by itself; while one is still
// held, it stays for the player to read. The watcher answers a box still
// open after a few retries.
TEST_F(MainWindowTest, FailureBoxClosesItselfOnceEveryKeyIsBack) {
  struct Case {
    const char* what;
    size_t givenBack;  // of the two keys held, Alt+2 and Ctrl+Alt+N
    bool closesItself;
  };
  const Case cases[] = {
      {"one of two given back", 1, false},
      {"both given back", 2, true},
  };
  // Several retry periods: the box closes well within it once the keys are back.
  constexpr DWORD kPatienceMs = 5000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TrainerState state;
    std::vector<SeenBox> seen;
    {
      ThreadHotkeyHolder holder({&kHotkeyRows[1], &kHotkeyRows[3]});
      ASSERT_TRUE(holder.holdsAll());
      MainWindow window(state, memory_, processes_, [](std::span<const std::byte>) {});
      ASSERT_TRUE(window.create(GetModuleHandleW(nullptr), SW_HIDE));
      MessageBoxWatcher watcher(GetCurrentThreadId(), kPatienceMs, [&] {
        for (size_t i = 0; i < c.givenBack; ++i) holder.release(i);
      });
      window.onWindowCreated();
      watcher.stop();
      seen = watcher.boxes();
      EXPECT_EQ(state.hotkeyId2, kHotkeyRows[1].id) << "Alt+2 was not taken back behind the box";
      EXPECT_EQ(state.hotkeyIdNewSearch != 0, c.givenBack == 2);
    }
    MSG quit{};
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, expectedFailureBox({"hotkey_failed_2", "hotkey_failed_new"}));
    EXPECT_EQ(seen[0].answered, !c.closesItself);
  }
}

// A key another program held at start is tried again on the hotkey retry timer and works once
// it is given back; the working keys label follows, and the hotkey retry timer stops once every key is held.
TEST_F(MainWindowTest, HotkeyGivenBackIsRegisteredAndWorks) {
  HotkeyHolder holder;
  ASSERT_TRUE(holder.hold(2, MOD_ALT, 0x32));
  ASSERT_TRUE(holder.hold(4, MOD_CONTROL | MOD_ALT, 'N'));
  ASSERT_EQ(startUp(0), std::vector<std::wstring>{expectedFailureBox({"hotkey_failed_2", "hotkey_failed_new"})});
  EXPECT_EQ(state_.hotkeyId2, 0);
  EXPECT_EQ(windowText(label(Label::WorkingKeys)), expectedHotkeyLine({0, 2}));

  // Still held: the retries change nothing.
  EXPECT_TRUE(waitForTimerTick(window_->handle(), timerId(Timer::HotkeyRetry), kTickTimeoutMs));
  EXPECT_EQ(state_.hotkeyId2, 0);

  holder.release(2);
  EXPECT_TRUE(pumpUntil([&] { return state_.hotkeyId2 != 0; }, kTickTimeoutMs)) << "Alt+2 not taken back";
  EXPECT_EQ(windowText(label(Label::WorkingKeys)), expectedHotkeyLine({0, 1, 2}));
  {
    HotkeyHolder other;
    EXPECT_FALSE(other.hold(77, MOD_ALT, 0x32)) << "the window does not hold Alt+2";
  }
  // Its press reaches the engine: before the game, the not-running text.
  press(window_->handle(), state_.hotkeyId2);
  EXPECT_TRUE(pumpUntil([&] { return windowText(label(Label::Status)) == expected("not_running_on_hotkey"); },
                        kTickTimeoutMs));

  holder.release(4);
  EXPECT_TRUE(pumpUntil([&] { return state_.hotkeyIdNewSearch != 0; }, kTickTimeoutMs));
  EXPECT_EQ(windowText(label(Label::WorkingKeys)), expectedHotkeyLine({0, 1, 2, 3}));
  EXPECT_FALSE(KillTimer(window_->handle(), timerId(Timer::HotkeyRetry))) << "the hotkey retry timer still runs";
  EXPECT_EQ(state_.hotkeyId1, kHotkeyRows[0].id) << "a retry leaves the keys it held alone";
}

// A key held elsewhere is reported with its own text, under the window's
// caption with a warning icon, and the others are registered all the same. (Alt+1 and Alt+2 have tests of their own above and
// below; without a window manager each box is slow to close.)
TEST_F(MainWindowTest, EachHotkeyHeldElsewhereIsReportedWithItsOwnText) {
  struct Case {
    const char* box;
    UINT modifiers;
    UINT key;
    int32_t TrainerState::*slot;
  };
  const Case cases[] = {
      {"hotkey_failed_3", MOD_ALT, '3', &TrainerState::hotkeyId3},
      {"hotkey_failed_new", MOD_CONTROL | MOD_ALT, 'N', &TrainerState::hotkeyIdNewSearch},
  };
  const int32_t TrainerState::*const slots[] = {&TrainerState::hotkeyId1, &TrainerState::hotkeyId2,
                                                &TrainerState::hotkeyId3,
                                                &TrainerState::hotkeyIdNewSearch};
  HotkeyHolder holder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    ASSERT_TRUE(holder.hold(50, c.modifiers, c.key));
    // A window of its own for each case, hidden, so that it closes at once
    // and gives its keys back for the next case.
    TrainerState state;
    std::vector<std::wstring> boxes;
    std::vector<SeenBox> seen;
    {
      MainWindow window(state, memory_, processes_, [](std::span<const std::byte>) {});
      ASSERT_TRUE(window.create(GetModuleHandleW(nullptr), SW_HIDE));
      MessageBoxWatcher watcher(GetCurrentThreadId(), 0);
      window.onWindowCreated();
      watcher.stop();
      boxes = watcher.texts();
      seen = watcher.boxes();
    }
    MSG quit{};
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    holder.release(50);
    EXPECT_EQ(boxes, std::vector<std::wstring>{expectedFailureBox({c.box})});
    for (const SeenBox& box : seen) {
      EXPECT_EQ(box.caption, expected("caption"));
      EXPECT_STREQ(nameOf(box.icon), nameOf(BoxIcon::Warning));
    }
    for (size_t i = 0; i < std::size(slots); ++i) {
      EXPECT_EQ(state.*slots[i] == 0, slots[i] == c.slot) << "hotkey row " << i;
    }
  }
}

class MainWindowWithGameTest : public MainWindowTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(game_.failure(), "");
    MainWindowTest::SetUp();
  }

  bool statusIs(const std::wstring& text) const { return windowText(label(Label::Status)) == text; }

  // The stand-in's 3 that a search is to end on, one of five in the range.
  // Alt+3 finds those five and the range's two 2s (a count used just before
  // a late press): seven.
  static constexpr uint32_t kCounter = 0x02C2ABCD;

  // The game lowers every other 2 and 3 of the range: the next Alt+3 over
  // the seven leaves kCounter alone.
  // To 0: no nitro count falls from 3 or 2 to 0 in one step, so neither the
  // watch nor a press, which keeps a count seen a moment ago, keeps these.
  void lowerEveryCountButTheCounter() {
    for (const win_stand_in::PlantedByte& planted : win_stand_in::kPlanted) {
      if ((planted.value == 2 || planted.value == 3) && planted.address >= scanned::kFirst &&
          planted.address < scanned::kEnd && planted.address != kCounter) {
        ASSERT_TRUE(game_.putByte(planted.address, 0)) << planted.address;
      }
    }
  }

  StandInProcess game_;
};

TEST_F(MainWindowWithGameTest, DetectionTickFindsTheGameAndStops) {
  ASSERT_TRUE(startUp(0).empty());
  EXPECT_TRUE(pumpUntil([&] { return statusIs(expected("running")); }, kTickTimeoutMs))
      << "status after " << kTickTimeoutMs << " ms: " << testing::PrintToString(windowText(label(Label::Status)));
  EXPECT_EQ(state_.gameFound, 1);
  EXPECT_EQ(state_.gameProcess.exeName, "nfs.dat");
  EXPECT_NE(state_.gameProcess.startTime, 0u);
  EXPECT_FALSE(KillTimer(window_->handle(), timerId(Timer::Detection))) << "the detection timer still runs";
}

// A game already running while the failure box is open is found behind it:
// the status line is right while the box is open and once it is dismissed.
TEST_F(MainWindowWithGameTest, GameRunningDuringTheFailureBoxIsFoundBehindIt) {
  std::vector<std::wstring> boxes;
  bool foundBehindTheBox = false;
  std::wstring statusBehindTheBox;
  {
    HotkeyHolder holder;
    ASSERT_TRUE(holder.hold(2, MOD_ALT, 0x32));
    // Held open for several detection periods, watched from the watcher's
    // thread while it is open.
    boxes = startUp(0, [&] {
      const HWND status = label(Label::Status);
      foundBehindTheBox = pumpUntil([&] { return windowText(status) == expected("running"); },
                                    kTickTimeoutMs);
      statusBehindTheBox = windowText(status);
    });
  }
  ASSERT_EQ(boxes, std::vector<std::wstring>{expectedFailureBox({"hotkey_failed_2"})});
  EXPECT_TRUE(foundBehindTheBox) << testing::PrintToString(statusBehindTheBox);
  EXPECT_EQ(state_.gameFound, 1);
  EXPECT_TRUE(statusIs(expected("running"))) << "at once after the box";
}

TEST_F(MainWindowWithGameTest, HotkeyMessagesRunPassesUntilTheLockHoldsTheByte) {
  ASSERT_TRUE(startUp(0).empty());
  const HWND window = window_->handle();
  // Before detection a report only gets the long not-running text.
  press(window, state_.hotkeyId3);
  ASSERT_TRUE(pumpUntil([&] { return statusIs(expected("not_running_on_hotkey")); }, kTickTimeoutMs));
  ASSERT_TRUE(pumpUntil([&] { return statusIs(expected("running")); }, kTickTimeoutMs));
  EXPECT_EQ(played_, std::vector<Block>{blockOf(Cue::FailedCue)}) << "detection itself sounds nothing";

  // Alt+3: the stand-in holds 3 at five scanned addresses, 2 at two.
  press(window, state_.hotkeyId3);
  ASSERT_TRUE(pumpUntil([&] { return statusIs(passStatus(1, 7)); }, kTickTimeoutMs))
      << testing::PrintToString(windowText(label(Label::Status)));
  ASSERT_EQ(played_.size(), 2u);
  EXPECT_EQ(played_[1], blockOf(Cue::PassDoneCue));

  // The game changes six of them; the next Alt+3 leaves one and locks it.
  lowerEveryCountButTheCounter();
  press(window, state_.hotkeyId3);
  ASSERT_TRUE(pumpUntil([&] { return statusIs(expected("locked")); }, kTickTimeoutMs))
      << testing::PrintToString(windowText(label(Label::Status)));
  EXPECT_EQ(state_.candidates, CandidateList{static_cast<int32_t>(kCounter)});
  // One block: the lock's cue, whole.
  ASSERT_EQ(played_.size(), 3u);
  EXPECT_FALSE(played_[2].empty());
  EXPECT_EQ(played_[2], lockingPressBlock());

  // The game spends one nitro; the lock timer puts 3 back.
  {
    const GameHandle handle = memory_.openGame(state_.gameProcess);
    memory_.writeByte(handle, static_cast<int32_t>(kCounter), 2);
    memory_.closeGame(handle);
  }
  ASSERT_EQ(game_.reportedByte(kCounter), 2);
  EXPECT_TRUE(pumpUntil([&] { return game_.reportedByte(kCounter) == 3; }, kTickTimeoutMs))
      << "the locked byte is " << testing::PrintToString(game_.reportedByte(kCounter));
  EXPECT_EQ(played_.size(), 3u) << "the lock's writes sound nothing";
  EXPECT_TRUE(statusIs(expected("locked")));
}

// The game shuts this program out from before detection: it is found and
// held, the status says why nothing can be done, and a press changes
// nothing. Once the game lets it in, the next press runs the first pass; shut
// out again, a press keeps the list, which the next press that gets in
// narrows to the lock.
TEST_F(MainWindowWithGameTest, GameThatDeniesAccessIsHeldAndSearchedOnlyWhileItGrantsAccess) {
  constexpr uint32_t kNewThree = 0x02A00100;  // 0 until the game puts 3 there
  ASSERT_TRUE(game_.setAccess(stand_in::kListOnlyAccess));
  ASSERT_TRUE(startUp(0).empty());
  const HWND window = window_->handle();
  ASSERT_TRUE(pumpUntil([&] { return statusIs(expected("no_access")); }, kTickTimeoutMs))
      << testing::PrintToString(windowText(label(Label::Status)));
  EXPECT_EQ(state_.gameFound, 1);
  EXPECT_EQ(state_.gameProcess.pid, static_cast<int32_t>(game_.pid()));
  EXPECT_NE(processes_.heldGame(), nullptr);
  EXPECT_FALSE(KillTimer(window, timerId(Timer::Detection))) << "the detection timer still runs";
  ASSERT_TRUE(pumpUntilPlayed(1));
  EXPECT_EQ(played_, std::vector<Block>{blockOf(Cue::FailedCue)});

  struct Step {
    const char* what;
    const char* access;
    bool newThree;  // the game puts 3 at kNewThree first; only a first pass finds it
    std::wstring status;
    Block sound;
    size_t candidates;
    int32_t firstPassPending;
  };
  const Step steps[] = {
      {"a press, denied", stand_in::kListOnlyAccess, false, expected("no_access"),
       blockOf(Cue::FailedCue), 0, 1},
      {"a press, granted: the first pass", stand_in::kFullAccess, false,
       passStatus(1, 7), blockOf(Cue::PassDoneCue), 7, 0},
      {"a press, denied again", stand_in::kListOnlyAccess, true, expected("no_access"),
       blockOf(Cue::FailedCue), 7, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.newThree) {
      ASSERT_TRUE(game_.putByte(kNewThree, 3));
    }
    ASSERT_TRUE(game_.setAccess(step.access));
    const size_t before = played_.size();
    press(window, state_.hotkeyId3);
    ASSERT_TRUE(pumpUntilPlayed(before + 1));
    EXPECT_EQ(played_.size(), before + 1);
    EXPECT_EQ(lastPlayed(), step.sound);
    EXPECT_TRUE(statusIs(step.status)) << testing::PrintToString(windowText(label(Label::Status)));
    EXPECT_EQ(state_.candidates.size(), step.candidates);
    EXPECT_EQ(state_.firstPassPending, step.firstPassPending);
  }

  // Let in again, the press narrows the list it kept to the game's counter.
  ASSERT_TRUE(game_.setAccess(stand_in::kFullAccess));
  lowerEveryCountButTheCounter();
  press(window, state_.hotkeyId3);
  ASSERT_TRUE(pumpUntil([&] { return statusIs(expected("locked")); }, kTickTimeoutMs))
      << testing::PrintToString(windowText(label(Label::Status)));
  EXPECT_EQ(state_.candidates, CandidateList{static_cast<int32_t>(kCounter)});
  EXPECT_EQ(lastPlayed(), lockingPressBlock());
}

// Under the lock the game puts other data at the address, or gives its page
// back: the lock stops at once, says the address is lost, writes nothing
// more, and the next press searches the whole range again.
TEST_F(MainWindowWithGameTest, LockThatLosesItsAddressStopsAndTheNextPressSearchesAfresh) {
  ASSERT_TRUE(startUp(0).empty());
  ASSERT_TRUE(pumpUntil([&] { return statusIs(expected("running")); }, kTickTimeoutMs));
  const HWND window = window_->handle();
  struct Case {
    const char* how;
    uint32_t address;
    std::optional<uint8_t> put;  // nullopt: the page is given back
    int foundAfter;               // by the first pass once the address is lost
  };
  // Neither page holds another 2 or 3, so each first pass for 3 afterwards
  // finds what is left of the stand-in's five 3s and two 2s: the four other
  // 3s and both 2s, then, the page of one 2 given back, the 3s and one 2.
  const Case cases[] = {
      {"the game puts 200 there", kCounter, 200, 6},
      {"the game gives the page back", 0x02A02FFF, std::nullopt, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // Locked on the address, the lock has written 3 over the game's 1.
    ASSERT_TRUE(game_.putByte(c.address, 1));
    state_.candidates = {static_cast<int32_t>(c.address)};
    state_.candidateCount = 1;
    state_.firstPassPending = 0;
    state_.sharedHistory = CandidateHistory{};  // nothing read of it yet
    lockNitro(state_, *window_);
    ASSERT_TRUE(pumpUntil([&] { return game_.reportedByte(c.address) == kLockValue; }, kTickTimeoutMs));
    const size_t before = played_.size();

    if (c.put) {
      ASSERT_TRUE(game_.putByte(c.address, *c.put));
    } else {
      ASSERT_TRUE(game_.unmapPage(c.address));
    }
    ASSERT_TRUE(pumpUntil([&] { return statusIs(expected("address_lost")); }, kTickTimeoutMs))
        << testing::PrintToString(windowText(label(Label::Status)));
    EXPECT_FALSE(KillTimer(window, timerId(Timer::Lock))) << "the lock timer still runs";
    EXPECT_TRUE(state_.candidates.empty());
    EXPECT_EQ(state_.firstPassPending, 1);
    pumpUntil([] { return false; }, kQuietMs);
    EXPECT_EQ(game_.reportedByte(c.address), c.put) << "written after the address was lost";
    EXPECT_TRUE(statusIs(expected("address_lost")));
    EXPECT_EQ(played_, [&] {
      std::vector<Block> wanted(played_.begin(), played_.begin() + static_cast<ptrdiff_t>(before));
      wanted.push_back(blockOf(Cue::FailedCue));
      return wanted;
    }()) << "exactly one failure cue once the address is lost";

    press(window, state_.hotkeyId3);
    ASSERT_TRUE(pumpUntil([&] { return statusIs(passStatus(1, c.foundAfter)); }, kTickTimeoutMs))
        << testing::PrintToString(windowText(label(Label::Status)));
    EXPECT_EQ(state_.firstPassPending, 0);
    EXPECT_EQ(lastPlayed(), blockOf(Cue::PassDoneCue));
  }
}

// Ctrl+Alt+N forgets what was found and stops the lock; before the game is
// found it answers as a count press does.
TEST_F(MainWindowWithGameTest, NewSearchKeyForgetsTheCandidatesAndStopsTheLock) {
  ASSERT_TRUE(startUp(0).empty());
  const HWND window = window_->handle();
  ASSERT_NE(state_.hotkeyIdNewSearch, 0);
  press(window, state_.hotkeyIdNewSearch);
  ASSERT_TRUE(pumpUntil([&] { return statusIs(expected("not_running_on_hotkey")); }, kTickTimeoutMs));
  EXPECT_EQ(played_, std::vector<Block>{blockOf(Cue::FailedCue)});
  ASSERT_TRUE(pumpUntil([&] { return statusIs(expected("running")); }, kTickTimeoutMs));

  press(window, state_.hotkeyId3);
  ASSERT_TRUE(pumpUntil([&] { return statusIs(passStatus(1, 7)); }, kTickTimeoutMs));
  press(window, state_.hotkeyIdNewSearch);
  ASSERT_TRUE(pumpUntil([&] { return statusIs(expected("search_cleared")); }, kTickTimeoutMs))
      << testing::PrintToString(windowText(label(Label::Status)));
  EXPECT_TRUE(state_.candidates.empty());
  EXPECT_EQ(state_.candidateCount, 0);
  EXPECT_EQ(state_.firstPassPending, 1);
  ASSERT_EQ(played_.size(), 3u);
  EXPECT_EQ(played_[2], blockOf(Cue::PassDoneCue));

  // Searched again from the start and locked; then the key stops the lock.
  press(window, state_.hotkeyId3);
  ASSERT_TRUE(pumpUntil([&] { return statusIs(passStatus(1, 7)); }, kTickTimeoutMs));
  lowerEveryCountButTheCounter();
  press(window, state_.hotkeyId3);
  ASSERT_TRUE(pumpUntil([&] { return statusIs(expected("locked")); }, kTickTimeoutMs));
  ASSERT_TRUE(game_.putByte(kCounter, 2));  // one used
  ASSERT_TRUE(pumpUntil([&] { return game_.reportedByte(kCounter) == kLockValue; }, kTickTimeoutMs));

  press(window, state_.hotkeyIdNewSearch);
  ASSERT_TRUE(pumpUntil([&] { return statusIs(expected("search_cleared")); }, kTickTimeoutMs));
  EXPECT_FALSE(KillTimer(window, timerId(Timer::Lock))) << "the lock timer still runs";
  EXPECT_TRUE(state_.candidates.empty());
  EXPECT_EQ(lastPlayed(), blockOf(Cue::PassDoneCue));
  ASSERT_TRUE(game_.putByte(kCounter, 0));
  pumpUntil([] { return false; }, kQuietMs);
  EXPECT_EQ(game_.reportedByte(kCounter), 0) << "the lock wrote after the new search";

  // The next press reads the whole range: the 1s and 2s the game holds now,
  // the stand-in's three 1s (its lowered 2s and 3s and the counter hold 0).
  press(window, state_.hotkeyId2);
  EXPECT_TRUE(pumpUntil([&] { return statusIs(passStatus(1, 3)); }, kTickTimeoutMs))
      << testing::PrintToString(windowText(label(Label::Status)));
}

TEST_F(MainWindowWithGameTest, HotkeyMessageWithAnUnknownIdentifierChangesNothing) {
  ASSERT_TRUE(startUp(0).empty());
  ASSERT_TRUE(pumpUntil([&] { return statusIs(expected("running")); }, kTickTimeoutMs));
  PostMessageW(window_->handle(), WM_HOTKEY, 99, MAKELPARAM(MOD_ALT, 0x34));
  ASSERT_TRUE(pumpUntil([] {
    MSG message{};
    return !PeekMessageW(&message, nullptr, WM_HOTKEY, WM_HOTKEY, PM_NOREMOVE);
  }, kTickTimeoutMs));
  EXPECT_TRUE(statusIs(expected("running")));
  EXPECT_EQ(state_.firstPassPending, 1);
  EXPECT_TRUE(state_.candidates.empty());
}

void CALLBACK endLoop(HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(1); }

// Runs the program's message loop, watching the held game as wWinMain does,
// until the loop has answered the game's exit; false when no exit was
// answered within boundMs. elapsedMs: from the call to the answer.
bool runLoopUntilTheExitIsAnswered(MainWindow& window, Win32ProcessList& processes, DWORD boundMs,
                                   ULONGLONG& elapsedMs) {
  const ULONGLONG start = GetTickCount64();
  bool answered = false;
  const UINT_PTR bound = SetTimer(nullptr, 0, boundMs, endLoop);
  runMessageLoop([&] { return processes.heldGame(); },
                 [&] {
                   window.reportGameExit();
                   answered = true;
                   elapsedMs = GetTickCount64() - start;
                   PostQuitMessage(0);
                 });
  KillTimer(nullptr, bound);
  return answered;
}

// The game exits while locked: the loop answers at once, the lock stops,
// detection runs again, and the next start is found and searched afresh.
TEST_F(MainWindowWithGameTest, GameExitUnderTheLockIsAnsweredAndTheNextStartFound) {
  ASSERT_TRUE(startUp(0).empty());
  ASSERT_TRUE(pumpUntil([&] { return statusIs(expected("running")); }, kTickTimeoutMs));
  ASSERT_EQ(processes_.heldGame() != nullptr, true) << "detection holds the game";
  state_.candidates = {kCounter};
  state_.candidateCount = 1;
  lockNitro(state_, *window_);
  ASSERT_TRUE(statusIs(expected("locked")));

  ASSERT_TRUE(game_.stop());
  ULONGLONG elapsedMs = 0;
  ASSERT_TRUE(runLoopUntilTheExitIsAnswered(*window_, processes_, 5000, elapsedMs))
      << "the loop did not answer the game's exit within 5 s";
  std::printf("game's exit answered by the message loop %llu ms after it ended\n", elapsedMs);
  EXPECT_TRUE(statusIs(expected("not_running"))) << testing::PrintToString(windowText(label(Label::Status)));
  EXPECT_EQ(processes_.heldGame(), nullptr) << "the game's handle is released";
  EXPECT_EQ(state_.gameFound, 0);
  EXPECT_TRUE(state_.candidates.empty());
  EXPECT_FALSE(KillTimer(window_->handle(), timerId(Timer::Lock))) << "the lock timer still runs after the exit";
  EXPECT_TRUE(waitForTimerTick(window_->handle(), timerId(Timer::Detection), kTickTimeoutMs))
      << "the detection timer does not tick again after the exit";

  StandInProcess next;
  ASSERT_EQ(next.failure(), "");
  ASSERT_TRUE(pumpUntil([&] { return statusIs(expected("running")); }, kTickTimeoutMs))
      << testing::PrintToString(windowText(label(Label::Status)));
  EXPECT_EQ(state_.gameProcess.pid, static_cast<int32_t>(next.pid()));
  // A first pass on the new process: the stand-in holds 3 at five addresses,
  // 2 at two.
  press(window_->handle(), state_.hotkeyId3);
  EXPECT_TRUE(pumpUntil([&] { return statusIs(passStatus(1, 7)); }, kTickTimeoutMs))
      << testing::PrintToString(windowText(label(Label::Status)));
}

// A game that exits while the failure box is open is never claimed to run.
TEST_F(MainWindowWithGameTest, GameGoneDuringTheFailureBoxIsNotReported) {
  bool stopped = false;
  std::vector<std::wstring> boxes;
  {
    HotkeyHolder holder;
    ASSERT_TRUE(holder.hold(2, MOD_ALT, 0x32));
    boxes = startUp(1500, [&] { stopped = game_.stop(); });
  }
  ASSERT_EQ(boxes, std::vector<std::wstring>{expectedFailureBox({"hotkey_failed_2"})});
  ASSERT_TRUE(stopped);
  EXPECT_FALSE(pumpUntil([&] { return state_.gameFound == 1; }, 1500));
  EXPECT_TRUE(statusIs(expected("not_running"))) << testing::PrintToString(windowText(label(Label::Status)));
  EXPECT_EQ(processes_.heldGame(), nullptr);
  EXPECT_TRUE(waitForTimerTick(window_->handle(), timerId(Timer::Detection), kTickTimeoutMs));
}

}  // namespace
