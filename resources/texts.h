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

// Indexed by hotkey row: Alt+1, Alt+2, Alt+3.
extern const std::string_view kHotkeyFailed[3];

}  // namespace texts
