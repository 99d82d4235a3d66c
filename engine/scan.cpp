#include "engine/scan.h"

#include "engine/byte_match.h"
#include "engine/readable_memory.h"

namespace {

// Candidate pages at most this far apart are read in one block: copying a
// few unneeded pages costs less than another read call.
constexpr uint32_t kMergeGap = 4 * kPageSize;

// The pages that hold candidates, grouped into reads of at most kBlockSize.
std::vector<AddressRange> candidatePageSpans(const CandidateList& candidates) {
  std::vector<AddressRange> spans;
  for (const int32_t candidate : candidates) {
    const uint32_t page = pageStart(static_cast<uint32_t>(candidate));
    if (!spans.empty()) {
      AddressRange& last = spans.back();
      if (page < last.end) continue;
      if (page - last.end <= kMergeGap && page + kPageSize - last.begin <= kBlockSize) {
        last.end = page + kPageSize;
        continue;
      }
    }
    spans.push_back({page, page + kPageSize});
  }
  return spans;
}

// The parts of spans that lie inside ranges; both ascending.
std::vector<AddressRange> intersect(const std::vector<AddressRange>& spans,
                                    const std::vector<AddressRange>& ranges) {
  std::vector<AddressRange> parts;
  size_t r = 0;
  for (const AddressRange& span : spans) {
    while (r < ranges.size() && ranges[r].end <= span.begin) ++r;
    for (size_t k = r; k < ranges.size() && ranges[k].begin < span.end; ++k) {
      parts.push_back({std::max(span.begin, ranges[k].begin), std::min(span.end, ranges[k].end)});
    }
  }
  return parts;
}

}  // namespace

void firstPass(TrainerState& state, GameMemory& memory, uint8_t n) {
  GameSession game(memory, state.gameProcess);
  if (!game.isOpen() || state.scanLength <= 0) return;
  const uint32_t first = static_cast<uint32_t>(kScanBase) + 1;
  const AddressRange scanned{first, first + static_cast<uint32_t>(state.scanLength)};

  const size_t before = state.candidates.size();
  BlockReader reader(game);
  for (const AddressRange& range : committedRanges(game, scanned)) {
    reader.read(range, [&](uint32_t address, const uint8_t* bytes, size_t size) {
      appendMatches(bytes, size, n, address, state.candidates);
    });
  }
  state.candidateCount += static_cast<int32_t>(state.candidates.size() - before);
}

void narrowPass(TrainerState& state, GameMemory& memory, uint8_t n) {
  GameSession game(memory, state.gameProcess);
  CandidateList& candidates = state.candidates;
  if (candidates.empty()) return;

  CandidateList survivors;
  if (game.isOpen()) {
    const AddressRange held{static_cast<uint32_t>(candidates.front()),
                            static_cast<uint32_t>(candidates.back()) + 1};
    const std::vector<AddressRange> parts =
        intersect(candidatePageSpans(candidates), committedRanges(game, held));

    // Pieces arrive in ascending order, so one walk over the list suffices;
    // a candidate that no piece covers could not be read.
    size_t next = 0;
    BlockReader reader(game);
    for (const AddressRange& part : parts) {
      reader.read(part, [&](uint32_t address, const uint8_t* bytes, size_t size) {
        const uint64_t end = uint64_t{address} + size;
        while (next < candidates.size() && static_cast<uint32_t>(candidates[next]) < address) ++next;
        for (; next < candidates.size() && static_cast<uint32_t>(candidates[next]) < end; ++next) {
          const uint32_t candidate = static_cast<uint32_t>(candidates[next]);
          if (bytes[candidate - address] == n) survivors.push_back(candidates[next]);
        }
      });
    }
  }
  state.candidateCount -= static_cast<int32_t>(candidates.size() - survivors.size());
  candidates = std::move(survivors);
}
