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
// The game stops keeping its nitro there: puts the byte wParam at the
// counter's address, or gives the counter's page back (-1 from then on).
inline constexpr UINT kPutNitro = WM_APP + 5;
inline constexpr UINT kUnmapNitroPage = WM_APP + 6;
// Sets the game process's access list (process_access.h); these return 0 on
// success, otherwise the Windows error.
inline constexpr UINT kDenyAccess = WM_APP + 7;   // others may only list the game
inline constexpr UINT kGrantAccess = WM_APP + 8;  // others may do everything
// Returns the byte of the counter's copy, -1 when the game keeps none.
inline constexpr UINT kReadCopy = WM_APP + 9;
// The copy stops following the counter (StandInMemory::detachCopy); returns
// the copy's byte.
inline constexpr UINT kDetachCopy = WM_APP + 10;

}  // namespace stand_in
