// Which stretch of a game's heap to capture: the one that changes most.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "bench/capture/process_memory.h"

namespace capture {

inline constexpr uint32_t kPage = 0x1000;

struct WindowChoice {
  uint64_t begin = 0;          // page-aligned, inside one run of mappings
  uint64_t changedBytes = 0;   // counted over the samples, inside the window
  uint64_t heapBytes = 0;      // of every mapping sampled
};

// Reads the mappings `samples` times, periodMs apart, counts the bytes that
// changed between reads page by page (leaving out the reads in which more
// than a quarter of a page changed: written anew, not updated), and returns
// the windowSize-byte window (a whole number of pages) with the most changes
// that lies inside one run of adjacent mappings; nullopt when no run is that
// long.
std::optional<WindowChoice> chooseWindow(const ProcessMemory& memory,
                                         const std::vector<Mapping>& mappings, uint32_t windowSize,
                                         int samples, int periodMs);

}  // namespace capture
