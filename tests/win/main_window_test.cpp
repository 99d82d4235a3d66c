// The main window created in this process on the fixture's display: layout,
// texts, colours, font, timers, start-up and hotkey dispatch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/lock.h"
#include "engine/press_filter.h"
#include "engine/scan.h"
#include "platform/game_memory_win32.h"
#include "platform/process_list_win32.h"
#include "resources/texts.h"
#include "tests/support/expected_texts.h"
#include "tests/support/process_access.h"
#include "tests/support/program_texts.h"
#include "tests/support/scanned_range.h"
#include "tests/support/window_probe.h"
#include "tests/win/fake_sound.h"
#include "tests/win/message_box_watcher.h"
#include "tests/win/message_pump.h"
#include "tests/win/win_stand_in_layout.h"
#include "tests/win/stand_in_process.h"
#include "ui/cues.h"
#include "ui/gbk_text.h"
#include "ui/main_window.h"
#include "ui/message_loop.h"
#include "ui/riff_wave.h"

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

using Block = FakeSound::Block;

// The samples the sound device is handed for one event's cues: theirs, then
// the silence after them (tests/win/cue_block_test.cpp).
Block samplesOf(std::initializer_list<Cue> cues) {
  std::vector<std::span<const std::byte>> parts;
  for (const Cue cue : cues) parts.push_back(cueBlock(cue));
  const std::vector<std::byte> sound = cueSoundBlock(parts);
  const std::optional<riff::WaveParts> wave = riff::waveParts(sound);
  return wave ? Block(wave->samples.begin(), wave->samples.end()) : Block{};
}

Block blockOf(Cue cue) { return samplesOf({cue}); }

// What the locking press sounds: the lock's cue alone, no chime before it.
Block lockingPressBlock() { return samplesOf({Cue::LockedCue}); }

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
    window_ = std::make_unique<MainWindow>(state_, memory_, processes_, sound_.output(),
                                           soundRetryPeriodMs());
    ASSERT_TRUE(window_->create(GetModuleHandleW(nullptr), SW_SHOWNOACTIVATE));
  }

  void TearDown() override {
    sound_.resumeServer();
    window_.reset();
    EXPECT_EQ(sound_.misuses(), std::vector<std::string>{});
    if (expectedOpens_) {
      EXPECT_EQ(sound_.opens(), *expectedOpens_) << "the sound device is opened once, not for every cue";
    }
  }

  // How soon the window's sound thread tries a lost device again.
  virtual uint32_t soundRetryPeriodMs() const { return kSoundRetryPeriodMs; }

  // The cues' samples the sound device was handed, in order.
  std::vector<Block> played() const { return sound_.cuesStarted(); }

  // Pumps until n blocks have been played in all.
  bool pumpUntilPlayed(size_t n) {
    return pumpUntil([&] { return played().size() >= n; }, kTickTimeoutMs);
  }

  // The last block played; none (an empty block) when nothing was.
  Block lastPlayed() const {
    const std::vector<Block> all = played();
    return all.empty() ? Block{} : all.back();
  }

  HWND label(Label which) const { return window_->label(which); }

  // A tap of the hotkey with this identifier, as the user taps it: its
  // message, once the window has seen the key of the tap before let go (no
  // key is down in these tests, so the window's samples find it up).
  void press(HWND window, int32_t hotkeyId) {
    EXPECT_TRUE(pumpUntil([&] { return !pressHeld(state_, hotkeyId); }, kTickTimeoutMs))
        << "the key of the press before never seen let go";
    PostMessageW(window, WM_HOTKEY, static_cast<WPARAM>(hotkeyId), 0);
  }

  // Starts up with a watcher answering any message box, as a user would.
  std::vector<std::wstring> startUp(DWORD holdMs, std::function<void()> onBox = {}) {
    MessageBoxWatcher watcher(GetCurrentThreadId(), holdMs, std::move(onBox));
    window_->onWindowCreated();
    watcher.stop();
    seenBoxes_ = watcher.boxes();
    return watcher.texts();
  }

  std::vector<SeenBox> seenBoxes_;  // of the last startUp
  // The window's sound device; before the window, which plays into it until
  // it is destroyed.
  FakeSound sound_;
  std::optional<int> expectedOpens_ = 1;  // nullopt: as many as the time the test takes gives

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
  EXPECT_TRUE(played().empty()) << "start-up sounds nothing";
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
      FakeSound sound;
      MainWindow window(state, memory_, processes_, sound.output());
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
      FakeSound sound;
      MainWindow window(state, memory_, processes_, sound.output());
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

TEST_F(MainWindowWithGameTest, DetectionTickFindsTheGameAndKeepsLookingAtIt) {
  ASSERT_TRUE(startUp(0).empty());
  EXPECT_TRUE(pumpUntil([&] { return statusIs(expected("running")); }, kTickTimeoutMs))
      << "status after " << kTickTimeoutMs << " ms: " << testing::PrintToString(windowText(label(Label::Status)));
  EXPECT_EQ(state_.gameFound, 1);
  EXPECT_EQ(state_.gameProcess.exeName, "nfs.dat");
  EXPECT_NE(state_.gameProcess.startTime, 0u);
  EXPECT_TRUE(KillTimer(window_->handle(), timerId(Timer::Detection)))
      << "the detection timer goes on, looking at the held game";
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
  ASSERT_TRUE(pumpUntilPlayed(1));
  EXPECT_EQ(played(), std::vector<Block>{blockOf(Cue::FailedCue)}) << "detection itself sounds nothing";

  // Alt+3: the stand-in holds 3 at five scanned addresses, 2 at two.
  press(window, state_.hotkeyId3);
  ASSERT_TRUE(pumpUntil([&] { return statusIs(passStatus(1, 7)); }, kTickTimeoutMs))
      << testing::PrintToString(windowText(label(Label::Status)));
  ASSERT_TRUE(pumpUntilPlayed(2));
  ASSERT_EQ(played().size(), 2u);
  EXPECT_EQ(played()[1], blockOf(Cue::PassDoneCue));

  // The game changes six of them; the next Alt+3 leaves one and locks it.
  lowerEveryCountButTheCounter();
  press(window, state_.hotkeyId3);
  ASSERT_TRUE(pumpUntil([&] { return statusIs(expected("locked")); }, kTickTimeoutMs))
      << testing::PrintToString(windowText(label(Label::Status)));
  EXPECT_EQ(state_.candidates, CandidateList{static_cast<int32_t>(kCounter)});
  // One block: the lock's cue, whole.
  ASSERT_TRUE(pumpUntilPlayed(3));
  ASSERT_EQ(played().size(), 3u);
  EXPECT_FALSE(played()[2].empty());
  EXPECT_EQ(played()[2], lockingPressBlock());

  // The game spends one nitro; the lock timer puts 3 back.
  {
    const GameHandle handle = memory_.openGame(state_.gameProcess);
    memory_.writeByte(handle, static_cast<int32_t>(kCounter), 2);
    memory_.closeGame(handle);
  }
  ASSERT_EQ(game_.reportedByte(kCounter), 2);
  EXPECT_TRUE(pumpUntil([&] { return game_.reportedByte(kCounter) == 3; }, kTickTimeoutMs))
      << "the locked byte is " << testing::PrintToString(game_.reportedByte(kCounter));
  EXPECT_EQ(played().size(), 3u) << "the lock's writes sound nothing";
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
  // The detection timer goes on, looking at the held game; stopped here, the
  // presses alone tell the access below.
  EXPECT_TRUE(KillTimer(window, timerId(Timer::Detection)));
  ASSERT_TRUE(pumpUntilPlayed(1));
  EXPECT_EQ(played(), std::vector<Block>{blockOf(Cue::FailedCue)});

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
    const size_t before = played().size();
    press(window, state_.hotkeyId3);
    ASSERT_TRUE(pumpUntilPlayed(before + 1));
    EXPECT_EQ(played().size(), before + 1);
    EXPECT_EQ(lastPlayed(), step.sound);
    EXPECT_TRUE(statusIs(step.status)) << testing::PrintToString(windowText(label(Label::Status)));
    EXPECT_EQ(state_.candidates.size(), step.candidates);
    EXPECT_EQ(state_.firstPassPending, step.firstPassPending);
  }

  // Let in again, the press narrows the list it kept to the game's counter.
  ASSERT_TRUE(game_.setAccess(stand_in::kFullAccess));
  lowerEveryCountButTheCounter();
  const size_t before = played().size();
  press(window, state_.hotkeyId3);
  ASSERT_TRUE(pumpUntil([&] { return statusIs(expected("locked")); }, kTickTimeoutMs))
      << testing::PrintToString(windowText(label(Label::Status)));
  EXPECT_EQ(state_.candidates, CandidateList{static_cast<int32_t>(kCounter)});
  ASSERT_TRUE(pumpUntilPlayed(before + 1));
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
    // The lock's cue, handed over at the first tick after the lock engaged.
    ASSERT_TRUE(pumpUntil([&] { return lastPlayed() == blockOf(Cue::LockedCue); }, kTickTimeoutMs));
    const size_t before = played().size();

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
    const std::vector<Block> sounded = played();
    EXPECT_EQ(sounded, [&] {
      std::vector<Block> wanted(sounded.begin(),
                                sounded.begin() + static_cast<ptrdiff_t>(std::min(before, sounded.size())));
      wanted.push_back(blockOf(Cue::FailedCue));
      return wanted;
    }()) << "exactly one failure cue once the address is lost";

    press(window, state_.hotkeyId3);
    ASSERT_TRUE(pumpUntil([&] { return statusIs(passStatus(1, c.foundAfter)); }, kTickTimeoutMs))
        << testing::PrintToString(windowText(label(Label::Status)));
    EXPECT_EQ(state_.firstPassPending, 0);
    ASSERT_TRUE(pumpUntilPlayed(sounded.size() + 1));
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
  ASSERT_TRUE(pumpUntilPlayed(1));
  EXPECT_EQ(played(), std::vector<Block>{blockOf(Cue::FailedCue)});
  ASSERT_TRUE(pumpUntil([&] { return statusIs(expected("running")); }, kTickTimeoutMs));

  press(window, state_.hotkeyId3);
  ASSERT_TRUE(pumpUntil([&] { return statusIs(passStatus(1, 7)); }, kTickTimeoutMs));
  press(window, state_.hotkeyIdNewSearch);
  ASSERT_TRUE(pumpUntil([&] { return statusIs(expected("search_cleared")); }, kTickTimeoutMs))
      << testing::PrintToString(windowText(label(Label::Status)));
  EXPECT_TRUE(state_.candidates.empty());
  EXPECT_EQ(state_.candidateCount, 0);
  EXPECT_EQ(state_.firstPassPending, 1);
  ASSERT_TRUE(pumpUntilPlayed(3));
  ASSERT_EQ(played().size(), 3u);
  EXPECT_EQ(played()[2], blockOf(Cue::PassDoneCue));

  // Searched again from the start and locked; then the key stops the lock.
  press(window, state_.hotkeyId3);
  ASSERT_TRUE(pumpUntil([&] { return statusIs(passStatus(1, 7)); }, kTickTimeoutMs));
  lowerEveryCountButTheCounter();
  press(window, state_.hotkeyId3);
  ASSERT_TRUE(pumpUntil([&] { return statusIs(expected("locked")); }, kTickTimeoutMs));
  ASSERT_TRUE(game_.putByte(kCounter, 2));  // one used
  ASSERT_TRUE(pumpUntil([&] { return game_.reportedByte(kCounter) == kLockValue; }, kTickTimeoutMs));

  const size_t beforeClearing = played().size();
  press(window, state_.hotkeyIdNewSearch);
  ASSERT_TRUE(pumpUntil([&] { return statusIs(expected("search_cleared")); }, kTickTimeoutMs));
  EXPECT_FALSE(KillTimer(window, timerId(Timer::Lock))) << "the lock timer still runs";
  EXPECT_TRUE(state_.candidates.empty());
  ASSERT_TRUE(pumpUntilPlayed(beforeClearing + 1));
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

// --- the sound device, on the sound thread ---

// A stalled sound server blocks every call into it (under Wine, 30 s and
// more). The window does not wait for it: the status comes, the lock puts
// the nitro back, and of the cues that came meanwhile only the latest
// sounds once the server goes on.
class MainWindowWithStalledSoundTest : public MainWindowWithGameTest {
 protected:
  // No look at the idle device within the test: the one call that waits on
  // the stalled server is the locking press's.
  uint32_t soundRetryPeriodMs() const override { return 600000; }
};

TEST_F(MainWindowWithStalledSoundTest, StalledSoundServerHoldsNeitherTheStatusNorTheLock) {
  ASSERT_TRUE(startUp(0).empty());
  ASSERT_TRUE(pumpUntil([&] { return statusIs(expected("running")); }, kTickTimeoutMs));
  const HWND window = window_->handle();
  press(window, state_.hotkeyId3);
  ASSERT_TRUE(pumpUntil([&] { return statusIs(passStatus(1, 7)); }, kTickTimeoutMs));
  ASSERT_TRUE(pumpUntilPlayed(1));

  lowerEveryCountButTheCounter();
  sound_.stallServer();
  press(window, state_.hotkeyId3);
  ASSERT_TRUE(pumpUntil([&] { return statusIs(expected("locked")); }, kTickTimeoutMs))
      << testing::PrintToString(windowText(label(Label::Status)));
  ASSERT_TRUE(pumpUntil([&] { return sound_.callsWaiting() == 1; }, kTickTimeoutMs))
      << "the sound thread took the locking press's cues to the stalled server";

  // The game uses one nitro, twice; the lock puts 3 back each time.
  for (int use = 0; use < 2; ++use) {
    SCOPED_TRACE(use);
    ASSERT_TRUE(game_.putByte(kCounter, 2));
    EXPECT_TRUE(pumpUntil([&] { return game_.reportedByte(kCounter) == kLockValue; }, kTickTimeoutMs))
        << "the locked byte is " << testing::PrintToString(game_.reportedByte(kCounter));
  }
  // Two more events with cues: the address is lost (the failure cue), then a
  // new search (the chime). The chime replaces the failure cue, which never
  // reached the device.
  ASSERT_TRUE(game_.putByte(kCounter, 200));
  ASSERT_TRUE(pumpUntil([&] { return statusIs(expected("address_lost")); }, kTickTimeoutMs))
      << testing::PrintToString(windowText(label(Label::Status)));
  press(window, state_.hotkeyIdNewSearch);
  ASSERT_TRUE(pumpUntil([&] { return statusIs(expected("search_cleared")); }, kTickTimeoutMs));
  EXPECT_EQ(played().size(), 1u) << "nothing reached the stalled server";

  sound_.resumeServer();
  ASSERT_TRUE(pumpUntilPlayed(3));
  pumpUntil([] { return false; }, kQuietMs);
  EXPECT_EQ(played(), (std::vector<Block>{blockOf(Cue::PassDoneCue), lockingPressBlock(),
                                          blockOf(Cue::PassDoneCue)}));
}

// Short, so that a device comes back within a test.
constexpr uint32_t kQuickSoundRetryMs = 100;

// No sound server when the window starts, or one that goes away later.
class MainWindowSoundServerTest : public MainWindowTest {
 protected:
  void SetUp() override {
    if (serverDownAtStart()) sound_.killServer();
    MainWindowTest::SetUp();
    ASSERT_TRUE(startUp(0).empty());
  }
  virtual bool serverDownAtStart() const { return false; }
  uint32_t soundRetryPeriodMs() const override { return kQuickSoundRetryMs; }

  // A press before the game is found: its status, then the failure cue.
  void pressBeforeTheGame() {
    window_->showStatus(texts::kGameNotRunning);
    press(window_->handle(), state_.hotkeyId1);
    ASSERT_TRUE(pumpUntil([&] { return windowText(label(Label::Status)) == expected("not_running_on_hotkey"); },
                          kTickTimeoutMs));
  }
};

class MainWindowWithoutSoundServerTest : public MainWindowSoundServerTest {
 protected:
  bool serverDownAtStart() const override { return true; }
  // Longer than the test: no open is due again within it.
  uint32_t soundRetryPeriodMs() const override { return 600000; }
};

TEST_F(MainWindowWithoutSoundServerTest, PressesDoNotTryTheDeviceAgain) {
  ASSERT_TRUE(pumpUntil([&] { return sound_.opens() == 1; }, kTickTimeoutMs));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    pressBeforeTheGame();
  }
  pumpUntil([] { return false; }, kQuietMs);
  EXPECT_TRUE(played().empty());
  // TearDown: the one open at start-up, none for the presses.
}

// The window's object ends though its sound thread waits on a stalled
// server: the thread is left to end with the process.
TEST_F(MainWindowSoundServerTest, ClosingTheWindowDoesNotWaitForAStalledServer) {
  ASSERT_TRUE(pumpUntil([&] { return sound_.devicesOpened() == 1; }, kTickTimeoutMs));
  sound_.stallServer();
  pressBeforeTheGame();
  ASSERT_TRUE(pumpUntil([&] { return sound_.callsWaiting() == 1; }, kTickTimeoutMs));
  window_.reset();
  EXPECT_EQ(sound_.callsWaiting(), 1) << "the sound thread still waits";
  // TearDown lets the server go on, and the thread ends.
}

class MainWindowServerComesLaterTest : public MainWindowSoundServerTest {
 protected:
  bool serverDownAtStart() const override { return true; }
};

TEST_F(MainWindowServerComesLaterTest, CuesSoundOnceTheServerIsThere) {
  expectedOpens_ = std::nullopt;  // one every retry period until the server comes
  pressBeforeTheGame();
  pumpUntil([] { return false; }, 3 * kQuickSoundRetryMs);
  EXPECT_TRUE(played().empty()) << "no device, no sound";
  sound_.startServer();
  ASSERT_TRUE(pumpUntil([&] { return sound_.devicesOpened() == 1; }, kTickTimeoutMs))
      << "the device is opened again once the server is there";
  pressBeforeTheGame();
  ASSERT_TRUE(pumpUntilPlayed(1));
  EXPECT_EQ(played(), std::vector<Block>{blockOf(Cue::FailedCue)});
}

// A device that died, however it showed, is opened again, and the next cue
// after the server came back sounds.
TEST_F(MainWindowSoundServerTest, DeviceThatDiedIsOpenedAgain) {
  struct Case {
    const char* how;
    bool pressWhileDown;  // a cue fails on the dead device; else it died idle
  };
  const Case cases[] = {
      {"the server restarted while the device was idle", false},
      {"a cue started on the dead device", true},
  };
  expectedOpens_ = std::nullopt;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    ASSERT_TRUE(pumpUntil([&] { return sound_.devicesOpened() >= 1; }, kTickTimeoutMs));
    const int opened = sound_.devicesOpened();
    const size_t before = played().size();
    sound_.killServer();
    if (c.pressWhileDown) {
      const int tries = sound_.opens();
      pressBeforeTheGame();
      // The cue met the dead device, which is closed and tried again.
      EXPECT_TRUE(pumpUntil([&] { return sound_.opens() > tries; }, kTickTimeoutMs));
    }
    sound_.startServer();
    ASSERT_TRUE(pumpUntil([&] { return sound_.devicesOpened() == opened + 1; }, kTickTimeoutMs))
        << "the dead device is opened again";
    pressBeforeTheGame();
    ASSERT_TRUE(pumpUntilPlayed(before + 1));
    EXPECT_EQ(lastPlayed(), blockOf(Cue::FailedCue));
  }
}

// Messages of a key before its press was let go are that press: one pass.
// The window samples the key (up here, as no key is down) until it is let
// go, then stops sampling; the next message is a press again.
TEST_F(MainWindowWithGameTest, MessagesOfAHeldKeyAreOnePressUntilTheWindowSeesItLetGo) {
  ASSERT_TRUE(startUp(0).empty());
  ASSERT_TRUE(pumpUntil([&] { return statusIs(expected("running")); }, kTickTimeoutMs));
  const HWND window = window_->handle();
  for (int repeat = 0; repeat < 3; ++repeat) {
    PostMessageW(window, WM_HOTKEY, static_cast<WPARAM>(state_.hotkeyId3), 0);
  }
  ASSERT_TRUE(pumpUntil([] {
    MSG message{};
    return !PeekMessageW(&message, nullptr, WM_HOTKEY, WM_HOTKEY, PM_NOREMOVE);
  }, kTickTimeoutMs));
  EXPECT_EQ(state_.searchPassCount, 1) << "the messages before a sample are one press";
  EXPECT_TRUE(statusIs(passStatus(1, 7))) << testing::PrintToString(windowText(label(Label::Status)));

  EXPECT_TRUE(pumpUntil([&] { return !anyPressHeld(state_); }, kTickTimeoutMs)) << "never let go";
  EXPECT_FALSE(KillTimer(window, timerId(Timer::KeyRelease))) << "the key release timer still runs";
  press(window, state_.hotkeyId3);
  EXPECT_TRUE(pumpUntil([&] { return state_.searchPassCount == 2; }, kTickTimeoutMs))
      << "the press after the key was let go";
}

// The system's RegisterHotKey, refusing MOD_NOREPEAT as Windows Vista does
// (Wine takes the flag, so only a stand-in shows this); every call is written
// down.
struct RegisterCall {
  int id;
  UINT modifiers;
  UINT key;
};
std::vector<RegisterCall> registerCalls;

BOOL WINAPI registerWithoutNoRepeat(HWND owner, int id, UINT modifiers, UINT key) {
  registerCalls.push_back({id, modifiers, key});
  if ((modifiers & MOD_NOREPEAT) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return RegisterHotKey(owner, id, modifiers, key);
}

TEST(HotkeyRegistrationsTest, SystemThatRefusesNoRepeatStillGetsEveryKey) {
  const HWND owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                     nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  registerCalls.clear();
  TrainerState state;
  {
    HotkeyRegistrations registrations(registerWithoutNoRepeat);
    registrations.registerHotkeys(state, owner);
    EXPECT_TRUE(registrations.allRegistered());
    EXPECT_EQ(registrations.workingLine(), workingHotkeysLine({true, true, true, true}));
    for (const HotkeyRow& row : kHotkeyRows) {
      SCOPED_TRACE(row.id);
      EXPECT_EQ(state.*row.storedIn, row.id);
      // Registered for real: no other window can take the key now.
      HotkeyHolder other;
      EXPECT_FALSE(other.hold(90, row.modifiers & ~MOD_NOREPEAT, row.virtualKey));
    }
    // Each key asked with the flag first (one message a press where the
    // system has it), then without it.
    ASSERT_EQ(registerCalls.size(), 2 * kHotkeyRows.size());
    for (size_t row = 0; row < kHotkeyRows.size(); ++row) {
      EXPECT_EQ(registerCalls[2 * row].modifiers, kHotkeyRows[row].modifiers);
      EXPECT_EQ(registerCalls[2 * row + 1].modifiers, kHotkeyRows[row].modifiers & ~MOD_NOREPEAT);
    }
  }
  // Released with the registrations.
  HotkeyHolder other;
  EXPECT_TRUE(other.hold(91, MOD_ALT, '1'));
  DestroyWindow(owner);
}

// The line under the status line, for every set of working keys.
TEST(WorkingHotkeysLineTest, NamesTheWorkingAndTheTakenKeys) {
  struct Case {
    std::array<bool, kHotkeyRows.size()> registered;
    std::initializer_list<int> working;
  };
  const Case cases[] = {
      {{true, true, true, true}, {0, 1, 2, 3}},
      {{false, true, false, true}, {1, 3}},
      {{true, false, false, false}, {0}},
      {{false, false, false, false}, {}},  // says that none works
  };
  for (const Case& c : cases) {
    const std::wstring line = fromGbk(workingHotkeysLine(c.registered));
    EXPECT_EQ(line, expectedHotkeyLine(c.working));
  }
}

}  // namespace
