// How a test talks to the stand-in game's window (game_window.h): window
// messages sent to the top-level window, found by its caption.
#pragma once

#include <windows.h>

namespace stand_in {

inline constexpr wchar_t kGameCaption[] = L"NFS11 stand-in";
inline constexpr wchar_t kGameWindowClass[] = L"VeltraneStandInGame";

// Each message returns the nitro count after it was handled.
inline constexpr UINT kUseNitro = WM_APP + 1;   // count down by one (not below 0)
inline constexpr UINT kRefill = WM_APP + 2;     // back to the full count
inline constexpr UINT kReadNitro = WM_APP + 3;  // the byte as it is now, changed or not
// Returns the counter's address. For tests only: a player has no such thing.
inline constexpr UINT kNitroAddress = WM_APP + 4;

}  // namespace stand_in
