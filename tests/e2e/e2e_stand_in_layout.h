// The stand-in game of the end-to-end tests: pieces committed across the range
// the tool scans, filled with bytes in which 1, 2 and 3 are common, one of
// them the nitro counter. Every change of the counter churns a share of the
// other bytes. One seed fixes the pieces, the counter's address and every byte.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tests/support/prng.h"
#include "tests/support/stand_in_layout.h"
#include "tests/support/stand_in_memory.h"

namespace e2e_stand_in {

inline constexpr uint8_t kFullNitro = 3;

// The pieces for one seed: separate allocations with free gaps between them,
// the first at the range's base page, the last covering the range's last
// byte, and one whose reservation is only half committed.
std::vector<stand_in::Piece> piecesFor(uint64_t seed);

// A guard page and a no-access page inside the first piece, which every seed
// commits from the range's base: decoys in them, as in the pages around, but
// off limits to the game's counter and its churn. A reader must never ask for
// them (on Windows a read takes the guard off).
inline constexpr stand_in::Span kGuard[] = {{0x02838000, 0x2000}};
inline constexpr stand_in::Span kNoAccess[] = {{0x0283C000, 0x1000}};

// The whole layout for the seed, over its pieces (which must outlive it);
// withCopy: the game keeps a copy of its counter; copyEachFrame: one it
// refreshes from the counter once a frame; heap: no byte changes with the
// counter (the game's fields move on their own, HeapFields).
stand_in::Layout layoutFor(uint64_t seed, std::span<const stand_in::Piece> pieces,
                           bool withCopy = false, bool copyEachFrame = false,
                           bool heap = false);

// Memory that moves as a running game's heap does: most bytes hold still
// (among them many one below any count, which stay there), and a few fields
// move on their own every kHeapStepMs, none as a nitro count can move from 3
// to 2: clocks that count up, and fields rewritten with values above 3.
class HeapFields {
 public:
  HeapFields(stand_in::StandInMemory& memory, std::span<const stand_in::Piece> pieces,
             uint64_t seed);
  // One step of every field's movement.
  void step();

 private:
  stand_in::StandInMemory& memory_;
  std::vector<uint32_t> clocks_;
  std::vector<uint32_t> rewritten_;
  Prng prng_;
};

inline constexpr uint32_t kHeapStepMs = 100;

}  // namespace e2e_stand_in
