// The process that receives a departed game's identifier: it commits the page
// holding the game's nitro address, zeroes the byte and watches it. A tool
// that still writes to the old identifier would change it.
#pragma once

#include <cstdint>

inline constexpr unsigned kVictimUntouched = 0;
inline constexpr unsigned kVictimNoMemory = 2;
inline constexpr unsigned kVictimWrittenBase = 100;  // + the byte that appeared

// Returns the process exit code: kVictimUntouched, kVictimNoMemory, or
// kVictimWrittenBase plus the value written.
unsigned runVictim(uint32_t address, unsigned watchMs);
