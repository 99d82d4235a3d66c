// The program's one window: its labels and timers, and the TrainerUi the
// engine talks to.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/trainer_state.h"
#include "resources/texts.h"
#include "ui/cues.h"
#include "ui/hotkeys.h"
#include "ui/layout_scaling.h"
#include "ui/message_font.h"
#include "ui/wave_out.h"

// The layout at 96 DPI; at any other DPI the window shows it scaled (see
// ui/layout_scaling.h), with a label made taller where its text needs it.

// The main window's outer rectangle, in screen pixels.
inline constexpr WindowPlacement kMainWindowPlacement = {50, 50, 380, 298};

// The window's labels.
enum class Label {
  Help,          // the form's 标签1: the help text
  Status,        // the form's 标签2: the status line, which TrainerUi::showStatus replaces
  HotkeyTarget,  // the form's 标签3: empty, the form's target of the hotkey
                 // registrations, which go to the main window itself (ui/hotkeys.h)
  WorkingKeys,   // which hotkeys work; filled in at start-up and whenever a key comes back
};

struct LabelRow {
  Label label;
  WindowPlacement place;  // in the main window's client area
  COLORREF textColor;
  const std::string_view* initialText;  // nullptr: the label starts empty
};

inline constexpr std::array<LabelRow, 4> kLabelRows = {{
    {Label::Help, {8, 8, 352, 212}, RGB(0, 0, 0), &texts::kHelpText},
    {Label::Status, {8, 220, 360, 24}, RGB(255, 0, 0), &texts::kGameNotRunning},
    {Label::HotkeyTarget, {296, 0, 72, 32}, RGB(0, 0, 0), nullptr},
    {Label::WorkingKeys, {8, 244, 360, 20}, RGB(0, 0, 0), nullptr},
}};

// The Win32 identifier of a timer of the window.
inline constexpr UINT_PTR timerId(Timer timer) { return static_cast<UINT_PTR>(timer); }

class MainWindow final : public TrainerUi {
 public:
  // The window reaches these through its GWLP_USERDATA pointer to this
  // object, so all of them must outlive it. The cues sound through sound,
  // on a thread of their own that tries a device it lost again every
  // soundRetryPeriodMs.
  MainWindow(TrainerState& state, GameMemory& memory, ProcessList& processes,
             std::unique_ptr<WaveOutput> sound = systemWaveOutput(),
             uint32_t soundRetryPeriodMs = kSoundRetryPeriodMs);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // The class name a second copy of the program looks for.
  static const wchar_t* className();

  // Creates and shows the window and its labels and starts the detection and
  // the watch timers. False when the window could not be created.
  bool create(HINSTANCE instance, int showCommand);
  // Start-up once the window exists: the pass state, then the hotkeys and
  // their failure box, behind which detection already runs.
  void onWindowCreated();
  // The message loop saw the held game's process exit: tells the engine.
  void reportGameExit();

  HWND handle() const { return window_; }
  HWND label(Label which) const { return labels_[static_cast<size_t>(which)]; }

  void showStatus(std::string_view text) override;
  void playCue(Cue cue) override;
  void setTimerPeriod(Timer timer, int32_t periodMs) override;
  bool keyDown(int32_t hotkeyId) override;

 private:
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  TrainerPorts ports() { return {*this, memory_, processes_}; }

  // Runs one engine handler, then hands the cues it asked for to the sound
  // thread: the one place cues are played, once the handler's status is
  // shown, and nothing on the way waits for the sound system.
  template <class Handler>
  void runThenPlayCues(Handler&& handler);

  bool onCreate();
  void onTimer(Timer timer);
  void onHotkeyRetryTick();
  void showWorkingHotkeys();
  LRESULT onCtlColorStatic(HDC dc, HWND control);
  LRESULT onDpiChanged(UINT dpi, const RECT& suggested);
  void onDestroy();

  TrainerState& state_;
  GameMemory& memory_;
  ProcessList& processes_;
  HWND window_ = nullptr;
  std::array<HWND, kLabelRows.size()> labels_{};
  MessageFont font_;
  HotkeyRegistrations hotkeys_;
  // Cues asked for by an engine handler sound once it has returned. Its
  // sound thread ends with the window object, after the window.
  CuePlayer cues_;
};
