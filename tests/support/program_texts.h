// Every text the program shows, by its name in expected_texts.txt: the one
// table the unit tests and the window tests compare with that file.
#pragma once

#include <string_view>

#include "resources/texts.h"

struct ProgramText {
  const char* name;  // as expected_texts.txt names it
  const std::string_view* gbk;
};

inline constexpr ProgramText kProgramTexts[] = {
    {"caption", &texts::kWindowCaption},
    {"help", &texts::kHelpText},
    {"not_running", &texts::kGameNotRunning},
    {"not_running_on_hotkey", &texts::kGameNotRunningOnHotkey},
    {"running", &texts::kGameRunning},
    {"results_found", &texts::kResultsFound},
    {"pass_number_before", &texts::kPassNumberBefore},
    {"pass_number_after", &texts::kPassNumberAfter},
    {"no_results_left", &texts::kNoResultsLeft},
    {"locked", &texts::kNitroLocked},
    {"locked_copies", &texts::kNitroLockedCopies},
    {"locked_copies_end", &texts::kNitroLockedCopiesEnd},
    {"no_access", &texts::kNoGameAccess},
    {"address_lost", &texts::kNitroAddressLost},
    {"search_cleared", &texts::kSearchCleared},
    {"hotkey_failed_1", &texts::kHotkeyAlt1Failed},
    {"hotkey_failed_2", &texts::kHotkeyAlt2Failed},
    {"hotkey_failed_3", &texts::kHotkeyAlt3Failed},
    {"hotkey_failed_new", &texts::kHotkeyNewSearchFailed},
    {"hotkey_name_1", &texts::kHotkeyAlt1Name},
    {"hotkey_name_2", &texts::kHotkeyAlt2Name},
    {"hotkey_name_3", &texts::kHotkeyAlt3Name},
    {"hotkey_name_new", &texts::kHotkeyNewSearchName},
    {"hotkeys_working", &texts::kHotkeysWorking},
    {"hotkeys_taken", &texts::kHotkeysTaken},
    {"hotkeys_none", &texts::kHotkeysNone},
};
