#include "tests/unit/reference_scan.h"

#include <vector>

std::array<CandidateList, 3> referenceFirstPass(FakeGameMemory& memory, const ProcessRecord& game,
                                                int32_t scanLength) {
  std::array<CandidateList, 3> found;
  const GameHandle handle = memory.openGame(game);
  for (int32_t i = 1; i <= scanLength; ++i) {
    const int32_t address = kScanBase + i;
    const std::optional<uint8_t> byte = memory.readByte(handle, address);
    // A failed read matches no n.
    const unsigned value = byte.value_or(0);
    if (value - 1 < 3) [[unlikely]] found[value - 1].push_back(address);
  }
  memory.closeGame(handle);
  return found;
}

CandidateList referenceNarrowPass(FakeGameMemory& memory, const ProcessRecord& game,
                                  const CandidateList& candidates, uint8_t n) {
  const GameHandle handle = memory.openGame(game);
  // Visits from the last position to the first; removals are marked and
  // applied at the end, which leaves the same list as erasing on the spot.
  std::vector<bool> removed(candidates.size(), false);
  for (size_t p = candidates.size(); p >= 1; --p) {
    const std::optional<uint8_t> byte = memory.readByte(handle, candidates[p - 1]);
    if (!byte || *byte != n) removed[p - 1] = true;
  }
  memory.closeGame(handle);
  CandidateList kept;
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (!removed[i]) kept.push_back(candidates[i]);
  }
  return kept;
}
