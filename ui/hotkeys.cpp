#include "ui/hotkeys.h"

#include <algorithm>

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

void HotkeyRegistrations::reportFirstFailure() const {
  for (size_t row = 0; row < kHotkeyRows.size(); ++row) {
    if (!registered_[row]) {
      // No caption of its own: the system's default title is shown.
      MessageBoxW(owner_, fromGbk(*kHotkeyRows[row].failureText).c_str(), nullptr,
                  MB_ICONINFORMATION | MB_OK);
      return;
    }
  }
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
