// Every text the program shows, by its name in expected_texts.txt and where it
// is shown: the one table the unit tests and the window tests compare with
// that file, and the display scale tests fit into the window.
#pragma once

#include <string_view>

#include "resources/texts.h"

// Where the program shows a text, so that a test can put each where it goes.
enum class Shown {
  Caption,
  Help,            // the help text
  StatusLine,      // a whole status line
  StatusPart,      // a part of a status line put together with a number
  MessageBox,      // a line of the hotkeys' failure box
  HotkeyLinePart,  // a part of the line of working hotkeys
};

struct ProgramText {
  const char* name;  // as expected_texts.txt names it
  const std::string_view* gbk;
  Shown shown;
};

inline constexpr ProgramText kProgramTexts[] = {
    {"caption", &texts::kWindowCaption, Shown::Caption},
    {"help", &texts::kHelpText, Shown::Help},
    {"not_running", &texts::kGameNotRunning, Shown::StatusLine},
    {"not_running_on_hotkey", &texts::kGameNotRunningOnHotkey, Shown::StatusLine},
    {"running", &texts::kGameRunning, Shown::StatusLine},
    {"results_found", &texts::kResultsFound, Shown::StatusPart},
    {"pass_number_before", &texts::kPassNumberBefore, Shown::StatusPart},
    {"pass_number_after", &texts::kPassNumberAfter, Shown::StatusPart},
    {"no_results_left", &texts::kNoResultsLeft, Shown::StatusPart},
    {"locked", &texts::kNitroLocked, Shown::StatusLine},
    {"locked_copies", &texts::kNitroLockedCopies, Shown::StatusPart},
    {"locked_copies_end", &texts::kNitroLockedCopiesEnd, Shown::StatusPart},
    {"no_access", &texts::kNoGameAccess, Shown::StatusLine},
    {"address_lost", &texts::kNitroAddressLost, Shown::StatusLine},
    {"search_cleared", &texts::kSearchCleared, Shown::StatusLine},
    {"locked_lost", &texts::kLockedAddressesLost, Shown::StatusPart},
    {"locked_left", &texts::kLockedAddressesLeft, Shown::StatusPart},
    {"locked_left_nitro_end", &texts::kLockedNitroLeftEnd, Shown::StatusPart},
    {"locked_left_unsure_end", &texts::kLockedMaybeNotNitroEnd, Shown::StatusPart},
    {"hotkey_failed_1", &texts::kHotkeyAlt1Failed, Shown::MessageBox},
    {"hotkey_failed_2", &texts::kHotkeyAlt2Failed, Shown::MessageBox},
    {"hotkey_failed_3", &texts::kHotkeyAlt3Failed, Shown::MessageBox},
    {"hotkey_failed_new", &texts::kHotkeyNewSearchFailed, Shown::MessageBox},
    {"hotkey_taken_cause", &texts::kHotkeyTakenCause, Shown::MessageBox},
    {"hotkey_taken_remedy", &texts::kHotkeyTakenRemedy, Shown::MessageBox},
    {"hotkey_taken_retry", &texts::kHotkeyTakenRetry, Shown::MessageBox},
    {"hotkey_taken_closes", &texts::kHotkeyTakenBoxCloses, Shown::MessageBox},
    {"hotkey_name_1", &texts::kHotkeyAlt1Name, Shown::HotkeyLinePart},
    {"hotkey_name_2", &texts::kHotkeyAlt2Name, Shown::HotkeyLinePart},
    {"hotkey_name_3", &texts::kHotkeyAlt3Name, Shown::HotkeyLinePart},
    {"hotkey_name_new", &texts::kHotkeyNewSearchName, Shown::HotkeyLinePart},
    {"hotkeys_working", &texts::kHotkeysWorking, Shown::HotkeyLinePart},
    {"hotkeys_taken", &texts::kHotkeysTaken, Shown::HotkeyLinePart},
    {"hotkeys_none", &texts::kHotkeysNone, Shown::HotkeyLinePart},
};
