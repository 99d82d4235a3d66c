#include "ui/hotkeys.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "ui/gbk_text.h"

bool HotkeyRegistrations::registerRow(TrainerState& state, size_t row) {
  const HotkeyRow& hotkey = kHotkeyRows[row];
  registered_[row] =
      registerHotkey_(owner_, hotkey.id, hotkey.modifiers, hotkey.virtualKey) != 0 ||
      registerHotkey_(owner_, hotkey.id, hotkey.modifiers & ~MOD_NOREPEAT, hotkey.virtualKey) != 0;
  state.*hotkey.storedIn = registered_[row] ? hotkey.id : 0;
  return registered_[row];
}

void HotkeyRegistrations::registerHotkeys(TrainerState& state, HWND owner) {
  releaseAll();
  // Registered on the main window itself: WM_HOTKEY goes to the window a
  // hotkey was registered for, and the main window's procedure handles it.
  owner_ = owner;
  for (size_t row = 0; row < kHotkeyRows.size(); ++row) registerRow(state, row);
}

namespace {

struct BoxSearch {
  HWND owner;
  HWND box = nullptr;
};

BOOL CALLBACK takeBoxOf(HWND window, LPARAM param) {
  auto& search = *reinterpret_cast<BoxSearch*>(param);
  wchar_t className[16] = {};
  GetClassNameW(window, className, static_cast<int>(std::size(className)));
  if (GetWindow(window, GW_OWNER) != search.owner || std::wstring_view(className) != L"#32770") {
    return TRUE;
  }
  search.box = window;
  return FALSE;
}

// The open failure box of owner: a dialog of this thread that owner owns.
HWND failureBoxOf(HWND owner) {
  BoxSearch search{owner};
  EnumThreadWindows(GetCurrentThreadId(), takeBoxOf, reinterpret_cast<LPARAM>(&search));
  return search.box;
}

// The failure box's timer, whose identifier is the registrations it reports:
// once every row is registered, the box has nothing left to say and closes.
void CALLBACK closeFailureBoxOnceAllBack(HWND owner, UINT, UINT_PTR registrations, DWORD) {
  if (!reinterpret_cast<const HotkeyRegistrations*>(registrations)->allRegistered()) return;
  if (const HWND box = failureBoxOf(owner)) EndDialog(box, IDOK);
}

}  // namespace

void HotkeyRegistrations::reportFailures() const {
  if (owner_ == nullptr || allRegistered()) return;
  // A timer of the owner, not of the thread: its identifier is then the one
  // given, which carries this object to the callback.
  const auto timerId = reinterpret_cast<UINT_PTR>(this);
  const bool watched = SetTimer(owner_, timerId, kFailureBoxCheckMs, closeFailureBoxOnceAllBack) != 0;
  MessageBoxW(owner_, fromGbk(hotkeyFailureText(registered_)).c_str(),
              fromGbk(texts::kWindowCaption).c_str(), MB_ICONWARNING | MB_OK);
  if (watched) KillTimer(owner_, timerId);
}

bool HotkeyRegistrations::retryFailed(TrainerState& state) {
  if (owner_ == nullptr) return false;
  bool any = false;
  for (size_t row = 0; row < kHotkeyRows.size(); ++row) {
    if (!registered_[row] && registerRow(state, row)) any = true;
  }
  return any;
}

bool HotkeyRegistrations::allRegistered() const {
  return std::all_of(registered_.begin(), registered_.end(), [](bool done) { return done; });
}

std::string workingHotkeysLine(const std::array<bool, kHotkeyRows.size()>& registered) {
  std::string working, taken;
  for (size_t row = 0; row < kHotkeyRows.size(); ++row) {
    std::string& list = registered[row] ? working : taken;
    if (!list.empty()) list += ' ';
    list += *kHotkeyRows[row].name;
  }
  std::string line(texts::kHotkeysWorking);
  line += working.empty() ? std::string(texts::kHotkeysNone) : working;
  if (!taken.empty()) {
    line += "  ";
    line += texts::kHotkeysTaken;
    line += taken;
  }
  return line;
}

std::string hotkeyFailureText(const std::array<bool, kHotkeyRows.size()>& registered) {
  std::string text;
  for (size_t row = 0; row < kHotkeyRows.size(); ++row) {
    if (registered[row]) continue;
    text += *kHotkeyRows[row].failureText;
    text += "\r\n";
  }
  if (text.empty()) return text;
  for (const std::string_view* line : {&texts::kHotkeyTakenCause, &texts::kHotkeyTakenRemedy,
                                       &texts::kHotkeyTakenRetry, &texts::kHotkeyTakenBoxCloses}) {
    text += "\r\n";
    text += *line;
  }
  return text;
}

void HotkeyRegistrations::releaseAll() {
  for (size_t row = 0; row < kHotkeyRows.size(); ++row) {
    if (registered_[row]) UnregisterHotKey(owner_, kHotkeyRows[row].id);
    registered_[row] = false;
  }
  owner_ = nullptr;
}

namespace {

const HotkeyRow* rowOf(int32_t hotkeyId) {
  for (const HotkeyRow& hotkey : kHotkeyRows) {
    if (hotkey.id == hotkeyId) return &hotkey;
  }
  return nullptr;
}

bool keyDown(const HotkeyRow& hotkey) {
  return (GetAsyncKeyState(static_cast<int>(hotkey.virtualKey)) & 0x8000) != 0;
}

}  // namespace

int32_t onHotkeyMessage(TrainerState& state, TrainerPorts ports, WPARAM wParam) {
  return onHotkey(state, ports, static_cast<int32_t>(wParam));
}

bool hotkeyKeyDown(int32_t hotkeyId) {
  const HotkeyRow* hotkey = rowOf(hotkeyId);
  return hotkey != nullptr && keyDown(*hotkey);
}
