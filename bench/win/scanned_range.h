// What the Windows benchmarks scan for and where, and the candidates they
// narrow, spread over the committed memory of a running bench_target.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/readable_memory.h"
#include "engine/scan.h"

namespace bench {

inline constexpr uint8_t kValue = 2;
// A first pass for kValue also keeps the bytes one below it (a late report).
inline constexpr uint8_t kLowestFound = kValue - 1;
inline bool firstPassFinds(uint8_t byte) { return byte == kValue || byte == kLowestFound; }
// The addresses a first pass examines, from the engine's first (scan.h).
inline constexpr uint32_t kFirst = kFirstScannedAddress;
inline constexpr uint32_t kEnd = kFirst + static_cast<uint32_t>(kScanLength);

inline uint32_t sizeOf(AddressRange range) { return range.end - range.begin; }

// The committed parts of the scanned range, as the engine's walk finds them.
inline std::vector<AddressRange> committedPieces(const ScopedGameHandle& game) {
  std::vector<AddressRange> pieces;
  for (const CommittedRange& committed : committedRanges(game, {kFirst, kEnd})) {
    pieces.push_back(committed.range);
  }
  return pieces;
}

// count addresses spread evenly over the bytes of ranges, ascending.
inline CandidateList spreadOver(const std::vector<AddressRange>& ranges, size_t count) {
  uint64_t total = 0;
  for (const AddressRange& r : ranges) total += sizeOf(r);
  CandidateList list;
  size_t at = 0;
  uint64_t before = 0;  // bytes of the ranges ahead of ranges[at]
  for (size_t k = 0; k < count; ++k) {
    const uint64_t offset = k * total / count;
    while (offset >= before + sizeOf(ranges[at])) before += sizeOf(ranges[at++]);
    const int32_t address = static_cast<int32_t>(ranges[at].begin + (offset - before));
    if (list.empty() || list.back() != address) list.push_back(address);
  }
  return list;
}

}  // namespace bench
