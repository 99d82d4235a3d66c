#include "tests/e2e/e2e_stand_in_layout.h"

#include "tests/support/prng.h"
#include "tests/support/scanned_range.h"

namespace e2e_stand_in {

namespace {

// The pieces go from the scanned range's base page to a little past its end.
constexpr uint32_t kAreaBase = scanned::kBase;
constexpr uint32_t kAreaEnd = 0x03010000;
constexpr uint32_t kGranule = 0x10000;  // VirtualAlloc's reservation unit

constexpr uint32_t kSlots = 6;
constexpr uint32_t kSlotGranules = (kAreaEnd - kAreaBase) / kGranule / kSlots;  // 21
constexpr uint32_t kMinPieceGranules = 2;
constexpr uint32_t kMaxPieceGranules = 5;
constexpr uint32_t kHalfCommittedSlot = 2;

// Share of the committed bytes rewritten on every change of the counter, in
// percent. With about 13 % of the bytes equal to each of 1, 2 and 3, a decoy
// survives a report with a new count only when it was rewritten to that count:
// 6 % x 13 %, so each report keeps under 1 % of the candidates, but for the
// second where the first pass also kept the bytes one below its count (as a
// late report's: it does so where the tool has not watched the game for
// longer than a late report reaches back), which keeps about half; a few
// reports leave the counter alone.
constexpr uint32_t kChurnPercent = 6;

// The bytes come from a stream of their own, apart from the one that placed
// the pieces.
constexpr uint64_t kByteStreamSalt = 0x6E69747230ull;

// The heap's moving fields: a few hundred clocks stepped each time, and a
// pool of fields of which some are rewritten each time (a share of the
// bytes near a real game's 0.1 % each 100 ms, on a stand-in a tenth its size).
constexpr uint32_t kHeapClocks = 256;
constexpr uint32_t kHeapRewritten = 4096;
constexpr uint32_t kHeapRewritesPerStep = 256;
constexpr uint64_t kHeapFieldSalt = 0x6865617030ull;

}  // namespace

std::vector<stand_in::Piece> piecesFor(uint64_t seed) {
  std::vector<stand_in::Piece> pieces;
  Prng prng(seed);
  for (uint32_t slot = 0; slot < kSlots; ++slot) {
    const uint32_t granules = kMinPieceGranules + prng.below(kMaxPieceGranules - kMinPieceGranules + 1);
    uint32_t offset;
    if (slot == 0) {
      offset = 0;  // the range's base page: its first byte is never scanned
    } else if (slot == kSlots - 1) {
      offset = kSlotGranules - granules;  // up to kAreaEnd, past the last scanned byte
    } else {
      offset = 1 + prng.below(kSlotGranules - granules - 1);  // free granules either side
    }
    const uint32_t base = kAreaBase + (slot * kSlotGranules + offset) * kGranule;
    const uint32_t size = granules * kGranule;
    pieces.push_back({base, size, slot == kHalfCommittedSlot ? size / 2 : size});
  }
  return pieces;
}

stand_in::Layout layoutFor(uint64_t seed, std::span<const stand_in::Piece> pieces, bool withCopy,
                           bool copyEachFrame, bool heap) {
  return {
      .pieces = pieces,
      .noAccess = kNoAccess,
      .guard = kGuard,
      .fill = stand_in::Fill::Decoys,
      .seed = seed ^ kByteStreamSalt,
      .counter =
          stand_in::Counter{scanned::kFirst, scanned::kLast, kFullNitro,
                            heap ? 0 : kChurnPercent, withCopy || copyEachFrame,
                            copyEachFrame},
  };
}

HeapFields::HeapFields(stand_in::StandInMemory& memory, std::span<const stand_in::Piece> pieces,
                       uint64_t seed)
    : memory_(memory), prng_(seed ^ kHeapFieldSalt) {
  const auto pick = [&](std::vector<uint32_t>& into) {
    for (;;) {
      const stand_in::Piece& piece = pieces[prng_.below(static_cast<uint32_t>(pieces.size()))];
      const uint32_t address = piece.base + prng_.below(piece.committedSize);
      if (address == memory_.nitroAddress() || !memory_.holds(address)) continue;
      into.push_back(address);
      return;
    }
  };
  for (uint32_t i = 0; i < kHeapClocks; ++i) pick(clocks_);
  for (uint32_t i = 0; i < kHeapRewritten; ++i) pick(rewritten_);
}

void HeapFields::step() {
  for (const uint32_t address : clocks_) {
    memory_.setByte(address, static_cast<uint8_t>(memory_.byteAt(address) + 1));
  }
  for (uint32_t i = 0; i < kHeapRewritesPerStep; ++i) {
    const uint32_t address = rewritten_[prng_.below(static_cast<uint32_t>(rewritten_.size()))];
    memory_.setByte(address, static_cast<uint8_t>(4 + prng_.below(252)));
  }
}

}  // namespace e2e_stand_in
