// The stand-in game of the platform and window tests: where it keeps its
// memory and which bytes it holds, shared by the stand-in (nfs.dat) and the
// tests that read it from outside.
#pragma once

#include <cstdint>

#include "tests/support/scanned_range.h"
#include "tests/support/stand_in_layout.h"

namespace win_stand_in {

using stand_in::Piece;
using stand_in::PlantedByte;

// Reserved as a whole before anything is committed, so no other allocation of
// the process can land in the scanned range and every byte there is known.
inline constexpr stand_in::Span kReservation = {scanned::kBase, 0x03010000 - scanned::kBase};

// Committed read-write pieces: four inside the reservation, and one directly
// below the 0x20000000 hole that Wine leaves unmapped, so that readable memory
// is followed at once by memory that cannot be read.
inline constexpr Piece kPieces[] = {
    {scanned::kBase, 0x1000, 0x1000},  // the range's first page; its first byte is not scanned
    {0x02A00000, 0x3000, 0x3000},      // three pages
    {0x02C10000, 0x20000, 0x20000},    // larger than one read block
    {0x02D00000, 0x3000, 0x3000},      // a read-write, a no-access and a guard page
    {0x02FFF000, 0x2000, 0x2000},      // the page holding the range's last byte, and the one after it
    {0x1FFF0000, 0x10000, 0x10000},    // up to the hole
};

inline constexpr PlantedByte kPlanted[] = {
    {scanned::kBase, 2},   // below the scanned range
    {scanned::kFirst, 1},  // first scanned address
    {0x02830FFF, 3},       // last byte of a page followed by reserved memory
    {0x02A00010, 4},       // values the user never reports
    {0x02A00011, 0xFF},
    {0x02A00FFF, 3},  // either side of a page boundary
    {0x02A01000, 3},
    {0x02A02FFF, 2},
    {0x02C1FFFF, 1},  // either side of a block boundary
    {0x02C20000, 1},
    {0x02C2ABCD, 3},
    {0x02FFFFFF, 2},
    {scanned::kLast, 3},  // last scanned address
    {scanned::kEnd, 1},   // just past the range
    {0x1FFF0000, 1},
    {0x1FFFFFFF, 2},  // last byte before the hole
};

inline constexpr uint32_t kReadWritePage = 0x02D00000;
inline constexpr stand_in::Span kNoAccess[] = {{0x02D01000, 0x1000}};
inline constexpr stand_in::Span kGuard[] = {{0x02D02000, 0x1000}};

inline constexpr stand_in::Layout kLayout = {
    .reservation = kReservation,
    .pieces = kPieces,
    .noAccess = kNoAccess,
    .guard = kGuard,
    .planted = kPlanted,
};

}  // namespace win_stand_in
