#include "tests/unit/reference_scan.h"

#include <vector>

namespace {

// One-byte reads of the pages the system reports readable, each page asked once.
class ReferenceReader {
 public:
  ReferenceReader(FakeGameMemory& memory, GameHandle handle) : memory_(memory), handle_(handle) {}

  std::optional<uint8_t> read(int32_t address) {
    const uint32_t page = static_cast<uint32_t>(address) / kFakePageSize;
    if (page != page_) {
      page_ = page;
      const std::optional<MemoryRegion> region =
          memory_.queryRegion(handle_, page * kFakePageSize);
      readable_ = region && region->readable;
    }
    if (!readable_) return std::nullopt;
    return memory_.readByte(handle_, address);
  }

 private:
  FakeGameMemory& memory_;
  GameHandle handle_;
  uint32_t page_ = UINT32_MAX;
  bool readable_ = false;
};

}  // namespace

std::array<CandidateList, 3> referenceFirstPass(FakeGameMemory& memory, const ProcessRecord& game,
                                                int32_t scanLength) {
  std::array<CandidateList, 3> found;
  const GameHandle handle = memory.openGame(game);
  ReferenceReader reader(memory, handle);
  for (int32_t i = 1; i <= scanLength; ++i) {
    const int32_t address = kScanBase + i;
    const std::optional<uint8_t> byte = reader.read(address);
    if (!byte) continue;  // a failed read matches no n
    // A first pass for n keeps the bytes of n, and for n of 2 or 3 those of
    // n - 1 as well (a count used just before a late report).
    if (*byte == 1) found[0].push_back(address);
    if (*byte == 1 || *byte == 2) found[1].push_back(address);
    if (*byte == 2 || *byte == 3) found[2].push_back(address);
  }
  memory.closeGame(handle);
  return found;
}

std::vector<std::optional<uint8_t>> referenceReads(FakeGameMemory& memory,
                                                   const ProcessRecord& game,
                                                   const CandidateList& candidates) {
  const GameHandle handle = memory.openGame(game);
  ReferenceReader reader(memory, handle);
  std::vector<std::optional<uint8_t>> reads;
  for (const int32_t candidate : candidates) reads.push_back(reader.read(candidate));
  memory.closeGame(handle);
  return reads;
}

CandidateList referenceNarrowPass(FakeGameMemory& memory, const ProcessRecord& game,
                                  const CandidateList& candidates, uint8_t n) {
  const std::vector<std::optional<uint8_t>> reads = referenceReads(memory, game, candidates);
  CandidateList kept;
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (reads[i] == n) kept.push_back(candidates[i]);
  }
  return kept;
}
