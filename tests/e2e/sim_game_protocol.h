// How the end-to-end driver talks to the simulated game: window messages sent
// to the game's top-level window, found by its caption.
#pragma once

#include <windows.h>

namespace sim_game {

inline constexpr wchar_t kCaption[] = L"NFS11 stand-in";
inline constexpr wchar_t kWindowClass[] = L"VeltraneSimGame";

// Each message returns the nitro count after it was handled.
inline constexpr UINT kUseNitro = WM_APP + 1;   // count down by one (not below 0)
inline constexpr UINT kRefill = WM_APP + 2;     // back to kFullNitro
inline constexpr UINT kReadNitro = WM_APP + 3;  // the byte as it is now, changed or not
// Returns the counter's address. For tests only: a player has no such thing.
inline constexpr UINT kNitroAddress = WM_APP + 4;

inline constexpr int kFullNitro = 3;

}  // namespace sim_game
