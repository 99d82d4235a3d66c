// Where the benchmark target keeps its memory, shared by the target and the
// benchmark that reads it from outside.
#pragma once

#include <cstdint>

namespace bench {

struct Piece {
  uint32_t base;  // a multiple of 64 KiB, so each piece is its own allocation
  uint32_t size;
};

// Six committed pieces of the scanned range, 231 pages (0.9 MB) in all, with
// free memory between them, as a game's heaps leave it.
inline constexpr Piece kPieces[] = {
    {0x02830000, 0x31000},  // holds the range's first address
    {0x02960000, 0x08000},
    {0x02A40000, 0x52000},  // its upper part is executable too: two regions
    {0x02C00000, 0x04000},
    {0x02D70000, 0x2D000},
    {0x02F90000, 0x2B000},
};
inline constexpr uint32_t kExecutableFrom = 0x02A60000;  // inside kPieces[2]

// Stretches of the pieces that the target with holes takes away from the Linux
// side of its address space: Wine still reports them as committed, yet reads
// of them fail, as reads of no-access pages fail on Windows.
inline constexpr Piece kHoles[] = {
    {0x02850000, 0x01000},  // one page inside a read block
    {0x02A50000, 0x10000},  // a whole read block
    {0x02D7E000, 0x03000},  // three pages across a 64 KiB boundary
    {0x02FB0000, 0x0B000},  // the last pages of a piece
};

}  // namespace bench
