// Every text the program shows, as code page 936 (GBK) bytes.
#pragma once

#include <string_view>

namespace texts {

extern const std::string_view kWindowCaption;
// Sixteen lines joined by CR LF; the last one names the version of project().
extern const std::string_view kHelpText;

extern const std::string_view kGameNotRunning;          // initial status line
extern const std::string_view kGameNotRunningOnHotkey;  // hotkey before detection
extern const std::string_view kGameRunning;
extern const std::string_view kResultsFound;  // followed by the count
// Before a pass's result: its number in the search between these two.
extern const std::string_view kPassNumberBefore;
extern const std::string_view kPassNumberAfter;
// The result of a pass that left no candidate: the next press searches anew.
extern const std::string_view kNoResultsLeft;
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
// Part of a locked group stopped and the rest is still held:
// kLockedAddressesLost, how many stopped, kLockedAddressesLeft, how many are
// held, then kLockedNitroLeftEnd where those held followed a use of the
// nitro together, or kLockedMaybeNotNitroEnd where nothing showed that the
// nitro is among them.
extern const std::string_view kLockedAddressesLost;
extern const std::string_view kLockedAddressesLeft;
extern const std::string_view kLockedNitroLeftEnd;
extern const std::string_view kLockedMaybeNotNitroEnd;

// The message box when hotkeys cannot be registered: the line of each one
// that failed (each hotkey row, ui/hotkeys.h, names its own), then why and
// what to do, one line each.
extern const std::string_view kHotkeyAlt1Failed;
extern const std::string_view kHotkeyAlt2Failed;
extern const std::string_view kHotkeyAlt3Failed;
extern const std::string_view kHotkeyNewSearchFailed;
extern const std::string_view kHotkeyTakenCause;
extern const std::string_view kHotkeyTakenRemedy;
extern const std::string_view kHotkeyTakenRetry;
extern const std::string_view kHotkeyTakenBoxCloses;

// The line that says which hotkeys work: kHotkeysWorking and the names of
// the registered ones, then, while any is held by another program,
// kHotkeysTaken and theirs; kHotkeysNone stands for an empty list.
extern const std::string_view kHotkeyAlt1Name;
extern const std::string_view kHotkeyAlt2Name;
extern const std::string_view kHotkeyAlt3Name;
extern const std::string_view kHotkeyNewSearchName;
extern const std::string_view kHotkeysWorking;
extern const std::string_view kHotkeysTaken;
extern const std::string_view kHotkeysNone;

}  // namespace texts
