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

// A page with more than this many bytes changed between two reads was written
// anew (an image, a collector's young objects), not updated.
inline constexpr uint32_t kRewrittenBytes = kPage / 4;

// Adds to each of `pages` whole pages' count the bytes that changed from
// before to now, unless more than kRewrittenBytes of the page changed.
void addUpdatedBytes(const uint8_t* before, const uint8_t* now, size_t pages, uint32_t* changedPerPage);

// The window of windowPages pages, inside one mapping, whose pages' counts
// add up to the most (the first such window); nullopt when no mapping holds
// windowPages pages. changedPerPage holds one count per page of each mapping.
std::optional<WindowChoice> busiestWindow(const std::vector<Mapping>& mappings,
                                          const std::vector<std::vector<uint32_t>>& changedPerPage,
                                          uint32_t windowPages);

// Reads the mappings `samples` times, periodMs apart, counts the bytes that
// changed between reads page by page (addUpdatedBytes), and returns
// the windowSize-byte window (a whole number of pages) with the most changes
// that lies inside one run of adjacent mappings; nullopt when no run is that
// long.
std::optional<WindowChoice> chooseWindow(const ProcessMemory& memory,
                                         const std::vector<Mapping>& mappings, uint32_t windowSize,
                                         int samples, int periodMs);

}  // namespace capture
