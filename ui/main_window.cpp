#include "ui/main_window.h"

#include "engine/trainer.h"
#include "resources/texts.h"
#include "ui/cues.h"
#include "ui/display_dpi.h"
#include "ui/gbk_text.h"
#include "ui/icon_resource.h"
#include "ui/screen_dc.h"

namespace {

constexpr wchar_t kWindowClass[] = L"VeltraneMainWindow";
// A fixed-size window with a close and a minimise button.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kLabelStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SS_LEFT | SS_NOPREFIX;
constexpr int kBackgroundColor = COLOR_BTNFACE;
// What a static control with kLabelStyle passes to DrawText.
constexpr UINT kLabelTextFormat = DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;
constexpr UINT kMoveAndSizeOnly = SWP_NOZORDER | SWP_NOACTIVATE;

struct MainWindowLayout {
  WindowPlacement window;
  std::array<WindowPlacement, kLabelRows.size()> labels;  // by row
};

int textHeight(HFONT font, const std::wstring& text, int width) {
  const ScreenDc dc(font);
  RECT needed = {0, 0, width, 0};
  DrawTextW(dc.get(), text.c_str(), static_cast<int>(text.size()), &needed,
            DT_CALCRECT | kLabelTextFormat);
  return needed.bottom - needed.top;
}

// The table scaled to dpi; a label whose initial text needs more height in
// font than the scaled height gets it. Rounded font sizes do not follow the
// scale exactly, so at some scales the help text needs a few pixels more than
// the scaled label has (the display-scale tests hold every text's fit).
MainWindowLayout layoutAt(UINT dpi, HFONT font) {
  MainWindowLayout layout{scaleToDpi(kMainWindowPlacement, dpi), {}};
  for (size_t row = 0; row < kLabelRows.size(); ++row) {
    layout.labels[row] = scaleToDpi(kLabelRows[row].place, dpi);
  }
  for (size_t row = 0; row < kLabelRows.size(); ++row) {
    const std::string_view* text = kLabelRows[row].initialText;
    if (text == nullptr) continue;
    growToFit(layout.labels, row, textHeight(font, fromGbk(*text), layout.labels[row].width),
              layout.window);
  }
  return layout;
}

void place(HWND window, const WindowPlacement& where) {
  SetWindowPos(window, nullptr, where.left, where.top, where.width, where.height,
               kMoveAndSizeOnly);
}

bool registerWindowClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  if (GetClassInfoExW(instance, kWindowClass, &windowClass)) return true;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // The program's own icon, at the sizes of a large and of a small icon.
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_VELTRANE));
  windowClass.hIconSm = static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(IDI_VELTRANE), IMAGE_ICON,
                 GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  windowClass.hbrBackground = GetSysColorBrush(kBackgroundColor);
  windowClass.lpszClassName = kWindowClass;
  return RegisterClassExW(&windowClass) != 0;
}

}  // namespace

MainWindow::MainWindow(TrainerState& state, GameMemory& memory, ProcessList& processes,
                       std::unique_ptr<WaveOutput> sound, uint32_t soundRetryPeriodMs)
    : state_(state),
      memory_(memory),
      processes_(processes),
      cues_(std::move(sound), soundRetryPeriodMs) {}

const wchar_t* MainWindow::className() { return kWindowClass; }

MainWindow::~MainWindow() {
  if (window_ != nullptr) DestroyWindow(window_);
}

bool MainWindow::create(HINSTANCE instance, int showCommand) {
  if (!registerWindowClass(instance, windowProc)) return false;
  const WindowPlacement& place = kMainWindowPlacement;
  // windowProc stores this object in the window at WM_NCCREATE, and WM_CREATE
  // builds the labels and starts the detection and the watch timers.
  CreateWindowExW(0, kWindowClass, fromGbk(texts::kWindowCaption).c_str(), kWindowStyle,
                  place.left, place.top, place.width, place.height, nullptr, nullptr, instance,
                  this);
  if (window_ == nullptr) return false;
  ShowWindow(window_, showCommand);
  UpdateWindow(window_);
  return true;
}

void MainWindow::onWindowCreated() {
  // The state first, so that detection runs while the failure box is open
  // and the status line is right when the box is dismissed.
  startTrainer(state_);
  hotkeys_.registerHotkeys(state_, window_);
  showWorkingHotkeys();
  if (!hotkeys_.allRegistered()) setTimerPeriod(Timer::HotkeyRetry, kHotkeyRetryPeriodMs);
  hotkeys_.reportFailures();
}

void MainWindow::onHotkeyRetryTick() {
  if (hotkeys_.retryFailed(state_)) showWorkingHotkeys();
  if (hotkeys_.allRegistered()) setTimerPeriod(Timer::HotkeyRetry, 0);
}

void MainWindow::showWorkingHotkeys() {
  SetWindowTextW(label(Label::WorkingKeys), fromGbk(hotkeys_.workingLine()).c_str());
}

template <class Handler>
void MainWindow::runThenPlayCues(Handler&& handler) {
  handler();
  cues_.playRequested();
}

void MainWindow::reportGameExit() {
  runThenPlayCues([&] { onGameExit(state_, ports()); });
}

void MainWindow::showStatus(std::string_view text) {
  SetWindowTextW(label(Label::Status), fromGbk(text).c_str());
}

void MainWindow::playCue(Cue cue) { cues_.request(cue); }

void MainWindow::setTimerPeriod(Timer timer, int32_t periodMs) {
  if (periodMs == 0) {
    KillTimer(window_, timerId(timer));
  } else {
    // SetTimer on a running timer replaces its period and restarts it.
    SetTimer(window_, timerId(timer), static_cast<UINT>(periodMs), nullptr);
  }
}

LRESULT CALLBACK MainWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
    self->labels_ = {};
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->handleMessage(message, wParam, lParam);
}

LRESULT MainWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return onCreate() ? 0 : -1;
    case WM_TIMER:
      // Every timer of the window is a Timer; its number is its identifier.
      runThenPlayCues([&] { onTimer(static_cast<Timer>(wParam)); });
      return 0;
    case WM_HOTKEY:
      runThenPlayCues([&] { onHotkeyMessage(state_, ports(), wParam); });
      return 0;
    case WM_CTLCOLORSTATIC:
      return onCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_DPICHANGED:
      return onDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
    case WM_DESTROY:
      onDestroy();
      return 0;
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

bool MainWindow::onCreate() {
  const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window_, GWLP_HINSTANCE));
  // The window was created at the 96-DPI size; now that it has a monitor, it
  // takes the size of that monitor's scale.
  const UINT dpi = dpiOfWindow(window_);
  font_ = MessageFont(dpi);
  const MainWindowLayout layout = layoutAt(dpi, font_.get());
  for (size_t row = 0; row < kLabelRows.size(); ++row) {
    const LabelRow& label = kLabelRows[row];
    const WindowPlacement& where = layout.labels[row];
    const HWND control = CreateWindowExW(
        0, L"STATIC", label.initialText ? fromGbk(*label.initialText).c_str() : L"", kLabelStyle,
        where.left, where.top, where.width, where.height, window_, nullptr, instance, nullptr);
    if (control == nullptr) return false;
    if (font_.get() != nullptr) {
      SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    }
    labels_[static_cast<size_t>(label.label)] = control;
  }
  place(window_, layout.window);
  for (const TimerStart& start : kTimersFromStart) setTimerPeriod(start.timer, start.periodMs);
  return true;
}

void MainWindow::onTimer(Timer timer) {
  if (onTimerTick(state_, ports(), timer, GetTickCount())) return;
  if (timer == Timer::HotkeyRetry) onHotkeyRetryTick();
}

bool MainWindow::keyDown(int32_t hotkeyId) { return hotkeyKeyDown(hotkeyId); }

LRESULT MainWindow::onCtlColorStatic(HDC dc, HWND control) {
  COLORREF color = RGB(0, 0, 0);
  for (const LabelRow& row : kLabelRows) {
    if (label(row.label) == control) color = row.textColor;
  }
  SetTextColor(dc, color);
  SetBkColor(dc, GetSysColor(kBackgroundColor));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(kBackgroundColor));
}

// Moved to a monitor of another scale: the window takes the size Windows
// suggests, the labels the font and the layout of the new DPI.
LRESULT MainWindow::onDpiChanged(UINT dpi, const RECT& suggested) {
  MessageFont font(dpi);
  if (font.get() != nullptr) {
    for (const HWND control : labels_) {
      SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
    }
    // Only now that no label uses it any more is the old font deleted.
    font_ = std::move(font);
  }
  const MainWindowLayout layout = layoutAt(dpi, font_.get());
  place(window_, {suggested.left, suggested.top, suggested.right - suggested.left,
                  suggested.bottom - suggested.top});
  for (size_t row = 0; row < kLabelRows.size(); ++row) {
    place(label(kLabelRows[row].label), layout.labels[row]);
  }
  return 0;
}

void MainWindow::onDestroy() {
  hotkeys_.releaseAll();
  for (const Timer timer : {Timer::Detection, Timer::Lock, Timer::HotkeyRetry, Timer::Watch,
                            Timer::KeyRelease}) {
    setTimerPeriod(timer, 0);
  }
  // Closing the window ends the program.
  PostQuitMessage(0);
}
