#include "ui/hotkeys.h"

#include "engine/hotkey_pass.h"
#include "engine/key_repeat.h"
#include "ui/gbk_text.h"

void HotkeyRegistrations::registerHotkeys(TrainerState& state, HWND owner) {
  releaseAll();
  // Registered on the main window itself: WM_HOTKEY goes to the window a
  // hotkey was registered for, and the main window's procedure handles it.
  owner_ = owner;
  for (size_t row = 0; row < kHotkeyRows.size(); ++row) {
    const HotkeyRow& hotkey = kHotkeyRows[row];
    registered_[row] = RegisterHotKey(owner, hotkey.id, hotkey.modifiers, hotkey.virtualKey) != 0 ||
                       RegisterHotKey(owner, hotkey.id, hotkey.modifiers & ~MOD_NOREPEAT,
                                      hotkey.virtualKey) != 0;
    state.*hotkey.storedIn = registered_[row] ? hotkey.id : 0;
  }
  for (const HotkeyRow& hotkey : kHotkeyRows) {
    if (state.*hotkey.storedIn == 0) {
      // No caption of its own: the system's default title is shown.
      MessageBoxW(owner, fromGbk(*hotkey.failureText).c_str(), nullptr, MB_ICONINFORMATION | MB_OK);
      break;
    }
  }
}

void HotkeyRegistrations::releaseAll() {
  for (size_t row = 0; row < kHotkeyRows.size(); ++row) {
    if (registered_[row]) UnregisterHotKey(owner_, kHotkeyRows[row].id);
    registered_[row] = false;
  }
  owner_ = nullptr;
}

int32_t onHotkeyMessage(TrainerState& state, TrainerUi& ui, GameMemory& memory, WPARAM wParam,
                        uint32_t messageTimeMs) {
  const int32_t hotkeyId = static_cast<int32_t>(wParam);
  // A key still down as its message is handled is being held: a tap has
  // been let go by then.
  bool keyDown = false;
  for (const HotkeyRow& hotkey : kHotkeyRows) {
    if (hotkey.id != hotkeyId) continue;
    keyDown = (GetAsyncKeyState(static_cast<int>(hotkey.virtualKey)) & 0x8000) != 0;
  }
  if (isKeyRepeat(state, hotkeyId, messageTimeMs, keyDown)) return 0;
  return runHotkeyPass(state, ui, memory, hotkeyId);
}
