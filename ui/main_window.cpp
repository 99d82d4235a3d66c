#include "ui/main_window.h"

#include "engine/detection.h"
#include "engine/lock.h"
#include "resources/texts.h"
#include "ui/cues.h"
#include "ui/gbk_text.h"

namespace {

constexpr wchar_t kWindowClass[] = L"VeltraneMainWindow";
// A fixed-size window with a close and a minimise button.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kLabelStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SS_LEFT | SS_NOPREFIX;
constexpr int kBackgroundColor = COLOR_BTNFACE;

std::string_view initialText(Label label) {
  switch (label) {
    case Label::标签1:
      return texts::kHelpText;
    case Label::标签2:
      return texts::kGameNotRunning;
    case Label::标签3:
      return {};
  }
  return {};
}

bool registerWindowClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  if (GetClassInfoExW(instance, kWindowClass, &windowClass)) return true;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  windowClass.hbrBackground = GetSysColorBrush(kBackgroundColor);
  windowClass.lpszClassName = kWindowClass;
  return RegisterClassExW(&windowClass) != 0;
}

}  // namespace

MainWindow::MainWindow(TrainerState& state, GameMemory& memory, ProcessList& processes)
    : state_(state), memory_(memory), processes_(processes) {}

MainWindow::~MainWindow() {
  if (window_ != nullptr) DestroyWindow(window_);
}

bool MainWindow::create(HINSTANCE instance, int showCommand) {
  if (!registerWindowClass(instance, windowProc)) return false;
  const WindowPlacement& place = kMainWindowPlacement;
  // windowProc stores this object in the window at WM_NCCREATE, and WM_CREATE
  // builds the labels and starts 时钟1.
  CreateWindowExW(0, kWindowClass, fromGbk(texts::kWindowCaption).c_str(), kWindowStyle,
                  place.left, place.top, place.width, place.height, nullptr, nullptr, instance,
                  this);
  if (window_ == nullptr) return false;
  ShowWindow(window_, showCommand);
  UpdateWindow(window_);
  return true;
}

void MainWindow::onWindowCreated() {
  hotkeys_.registerHotkeys(state_, window_);
  initPassState(state_);
  started_ = true;
}

void MainWindow::onGameExited() { ::onGameExited(state_, *this, processes_); }

void MainWindow::showStatus(std::string_view text) {
  SetWindowTextW(label(Label::标签2), fromGbk(text).c_str());
}

void MainWindow::playCue(Cue cue) { ::playCue(cue); }

void MainWindow::setTimerPeriod(Timer timer, int32_t periodMs) {
  const UINT_PTR id = static_cast<UINT_PTR>(timer);
  if (periodMs == 0) {
    KillTimer(window_, id);
  } else {
    // SetTimer on a running timer replaces its period and restarts it.
    SetTimer(window_, id, static_cast<UINT>(periodMs), nullptr);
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
      onTimer(wParam);
      return 0;
    case WM_HOTKEY:
      return onHotkey(wParam);
    case WM_CTLCOLORSTATIC:
      return onCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_DESTROY:
      onDestroy();
      return 0;
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

bool MainWindow::onCreate() {
  const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window_, GWLP_HINSTANCE));
  for (const LabelRow& row : kLabelRows) {
    const HWND control = CreateWindowExW(
        0, L"STATIC", fromGbk(initialText(row.label)).c_str(), kLabelStyle, row.place.left,
        row.place.top, row.place.width, row.place.height, window_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.controlId)), instance, nullptr);
    if (control == nullptr) return false;
    if (font_.get() != nullptr) {
      SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    }
    labels_[static_cast<size_t>(row.label)] = control;
  }
  setTimerPeriod(Timer::时钟1, kDetectPeriodMs);
  return true;
}

void MainWindow::onTimer(WPARAM timerId) {
  switch (timerId) {
    case kDetectionTimerId:
      if (started_) onDetectionTick(state_, *this, processes_);
      break;
    case kLockTimerId:
      onLockTick(state_, memory_);
      break;
  }
}

LRESULT MainWindow::onHotkey(WPARAM wParam) {
  onHotkeyMessage(state_, *this, memory_, wParam);
  return 0;
}

LRESULT MainWindow::onCtlColorStatic(HDC dc, HWND control) {
  COLORREF color = RGB(0, 0, 0);
  for (const LabelRow& row : kLabelRows) {
    if (label(row.label) == control) color = row.textColor;
  }
  SetTextColor(dc, color);
  SetBkColor(dc, GetSysColor(kBackgroundColor));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(kBackgroundColor));
}

void MainWindow::onDestroy() {
  hotkeys_.releaseAll();
  KillTimer(window_, kDetectionTimerId);
  KillTimer(window_, kLockTimerId);
  // Closing the window ends the program.
  PostQuitMessage(0);
}
