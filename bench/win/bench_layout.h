// Where the benchmark target keeps its memory, shared by the target and the
// benchmark that reads it from outside.
#pragma once

#include <cstdint>

#include "tests/support/stand_in_layout.h"

namespace bench {

using stand_in::Piece;
using stand_in::Span;

// Six committed pieces of the scanned range, 231 pages (0.9 MB) in all, with
// free memory between them, as a game's heaps leave it. Each base is a
// multiple of 64 KiB, so each piece is its own allocation.
inline constexpr Piece kPieces[] = {
    {0x02830000, 0x31000, 0x31000},  // holds the range's first address
    {0x02960000, 0x08000, 0x08000},
    {0x02A40000, 0x52000, 0x52000},  // its upper part is executable too: two regions
    {0x02C00000, 0x04000, 0x04000},
    {0x02D70000, 0x2D000, 0x2D000},
    {0x02F90000, 0x2B000, 0x2B000},
};
inline constexpr Span kExecutable[] = {{0x02A60000, 0x02A92000 - 0x02A60000}};

// Stretches of the pieces that the target with holes takes away.
inline constexpr Span kHoles[] = {
    {0x02850000, 0x01000},  // one page inside a read block
    {0x02A50000, 0x10000},  // a whole read block
    {0x02D7E000, 0x03000},  // three pages across a 64 KiB boundary
    {0x02FB0000, 0x0B000},  // the last pages of a piece
};

// Filled like a game's data, the same bytes on every run.
inline constexpr stand_in::Layout kTarget = {
    .pieces = kPieces,
    .executable = kExecutable,
    .fill = stand_in::Fill::GameWords,
    .seed = 12345,
};
// The holes as Windows gives unreadable pages: reported no-access, failing
// to read.
inline constexpr stand_in::Layout kHoledTarget = [] {
  stand_in::Layout layout = kTarget;
  layout.noAccess = kHoles;
  layout.holes = kHoles;
  return layout;
}();
// The same holes reported read-write like the rest of their pieces: reads
// that the walk expects to succeed fail. Wine gives this only for memory
// unmapped behind its back.
inline constexpr stand_in::Layout kUnseenHolesTarget = [] {
  stand_in::Layout layout = kTarget;
  layout.holes = kHoles;
  return layout;
}();

}  // namespace bench
