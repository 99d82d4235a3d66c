// The three report keys Alt+1..Alt+3 and the new-search key Ctrl+Alt+N,
// registered system-wide on the main window so that they work while the game
// has the focus.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/trainer.h"
#include "engine/trainer_state.h"
#include "resources/texts.h"

struct HotkeyRow {
  int32_t id;  // the identifier WM_HOTKEY carries in wParam; never 0
  UINT modifiers;
  UINT virtualKey;  // the top-row digit keys' codes are their characters
  int32_t TrainerState::*storedIn;  // where the identifier is stored, 0 on failure
  const std::string_view* failureText;  // the message box when registration fails
  const std::string_view* name;  // as the line of working keys names it
};

#ifndef MOD_NOREPEAT
#define MOD_NOREPEAT 0x4000
#endif

// Rows in the order they are registered and their failures are reported.
// Ctrl+Alt+N is no digit, so it cannot pass for a count, and games rarely
// bind Ctrl+Alt combinations. A held key is one press: MOD_NOREPEAT where the
// system has it (Windows 7 on; Vista refuses it, and each row is then
// registered without it), and the press filter (engine/press_filter.h)
// wherever it is ignored (Wine, Proton) or missing.
inline constexpr std::array<HotkeyRow, 4> kHotkeyRows = {{
    {1, MOD_ALT | MOD_NOREPEAT, '1', &TrainerState::hotkeyId1, &texts::kHotkeyAlt1Failed,
     &texts::kHotkeyAlt1Name},
    {2, MOD_ALT | MOD_NOREPEAT, '2', &TrainerState::hotkeyId2, &texts::kHotkeyAlt2Failed,
     &texts::kHotkeyAlt2Name},
    {3, MOD_ALT | MOD_NOREPEAT, '3', &TrainerState::hotkeyId3, &texts::kHotkeyAlt3Failed,
     &texts::kHotkeyAlt3Name},
    {4, MOD_CONTROL | MOD_ALT | MOD_NOREPEAT, 'N', &TrainerState::hotkeyIdNewSearch,
     &texts::kHotkeyNewSearchFailed, &texts::kHotkeyNewSearchName},
}};

// How often a key that another program held is tried again. A registration
// costs next to nothing, and a second is less than a player takes to close
// the other program and get back into the race, so a key given back works by
// the time it is pressed.
inline constexpr UINT kHotkeyRetryPeriodMs = 1000;

// Which keys work and which another program holds, in code page 936, by row:
// kHotkeysWorking and the names of the registered rows (kHotkeysNone for
// none), then, if any failed, kHotkeysTaken and theirs.
std::string workingHotkeysLine(const std::array<bool, kHotkeyRows.size()>& registered);

// The failure box's text, in code page 936: the failure text of every row
// that failed, one a line, then an empty line and what holds the keys and
// what to do (kHotkeyTaken*); empty when every row is registered.
std::string hotkeyFailureText(const std::array<bool, kHotkeyRows.size()>& registered);

// How often the open failure box looks whether every key is back, to close
// itself: a small share of the retry period.
inline constexpr UINT kFailureBoxCheckMs = 200;

// The system's RegisterHotKey, or a stand-in for it that a test puts in its
// place to play a system that refuses what this one grants.
using RegisterHotkeyCall = BOOL(WINAPI*)(HWND owner, int id, UINT modifiers, UINT virtualKey);

// Owns the registrations of one window and releases them.
class HotkeyRegistrations {
 public:
  explicit HotkeyRegistrations(RegisterHotkeyCall registerHotkey = RegisterHotKey)
      : registerHotkey_(registerHotkey) {}
  ~HotkeyRegistrations() { releaseAll(); }
  HotkeyRegistrations(const HotkeyRegistrations&) = delete;
  HotkeyRegistrations& operator=(const HotkeyRegistrations&) = delete;

  // Registers every row on owner and stores each identifier, or 0, in state.
  // A failure does not stop the rows after it.
  void registerHotkeys(TrainerState& state, HWND owner);
  // Shows every row that failed in one modal message box, with the window's
  // caption and a warning icon, and returns once it is dismissed, or once it
  // closed itself because every row was registered again meanwhile (by
  // retryFailed on the window's retry timer); shows nothing when every row
  // is registered.
  void reportFailures() const;
  // Registers again each row that failed, storing its identifier in state
  // once it succeeds; true when one did.
  bool retryFailed(TrainerState& state);
  bool allRegistered() const;
  std::string workingLine() const { return workingHotkeysLine(registered_); }
  // Releases the registrations that succeeded; the window must still exist.
  void releaseAll();

 private:
  RegisterHotkeyCall registerHotkey_;
  HWND owner_ = nullptr;
  std::array<bool, kHotkeyRows.size()> registered_{};

  bool registerRow(TrainerState& state, size_t row);
};

// Handler of WM_HOTKEY: hands the message's identifier to the engine
// (onHotkey, engine/trainer.h) and returns what it returns: a pass's result,
// or 0 for a message of a key whose press is still held.
int32_t onHotkeyMessage(TrainerState& state, TrainerPorts ports, WPARAM wParam);

// Whether the key of a row's identifier is down now; false for an identifier
// of no row.
bool hotkeyKeyDown(int32_t hotkeyId);
