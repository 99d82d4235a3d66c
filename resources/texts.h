// Every text the program shows, as code page 936 (GBK) bytes.
#pragma once

#include <string_view>

namespace texts {

extern const std::string_view kWindowCaption;
extern const std::string_view kHelpText;  // fourteen lines joined by CR LF

extern const std::string_view kGameNotRunning;          // initial status line
extern const std::string_view kGameNotRunningOnHotkey;  // hotkey before detection
extern const std::string_view kGameRunning;
extern const std::string_view kResultsFound;  // followed by the count
extern const std::string_view kNitroLocked;
// Copies of the nitro locked together: this, their count, kNitroLockedCopiesEnd.
extern const std::string_view kNitroLockedCopies;
extern const std::string_view kNitroLockedCopiesEnd;
// The game runs, but this program may not read and write its memory.
extern const std::string_view kNoGameAccess;
// The lock found its byte gone or holding no nitro count, and stopped.
extern const std::string_view kNitroAddressLost;
// The new-search hotkey forgot every address found.
extern const std::string_view kSearchCleared;

// The message box when a hotkey cannot be registered; each hotkey row
// (ui/hotkeys.h) names its own.
extern const std::string_view kHotkeyAlt1Failed;
extern const std::string_view kHotkeyAlt2Failed;
extern const std::string_view kHotkeyAlt3Failed;
extern const std::string_view kHotkeyNewSearchFailed;

}  // namespace texts
