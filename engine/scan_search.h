// Finding positions in the ascending candidate list.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/trainer_state.h"

// Position of the first candidate at or above address, at or after `from`:
// steps that double from `from`, then a binary search in the last step, a few
// compares where a linear search walks every candidate. A narrowing looks
// up each page's candidates this way, and with hundreds of thousands of
// candidates a linear walk from `from` would cost more than the reads.
inline size_t firstAtOrAbove(const CandidateList& candidates, size_t from, uint32_t address) {
  size_t step = 1;
  size_t low = from;
  size_t high = from;
  while (high < candidates.size() && static_cast<uint32_t>(candidates[high]) < address) {
    low = high + 1;
    high += step;
    step *= 2;
  }
  high = std::min(high, candidates.size());
  return static_cast<size_t>(
      std::lower_bound(candidates.begin() + static_cast<std::ptrdiff_t>(low),
                       candidates.begin() + static_cast<std::ptrdiff_t>(high), address,
                       [](int32_t c, uint32_t a) { return static_cast<uint32_t>(c) < a; }) -
      candidates.begin());
}
