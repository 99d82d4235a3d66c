// A stand-in game whose scanned range is cut into about 2,000 regions, as a
// long-running game's heaps and stacks leave it: read-write, read-only,
// reserved, no-access and guard pages side by side. Used to measure what the
// watch costs when the layout is fragmented (tools/watch-cost-wine.sh).
#pragma once

#include <array>
#include <cstdint>

#include "tests/support/scanned_range.h"
#include "tests/support/stand_in_layout.h"

namespace bench::fragmented {

// One reservation over the range; in it, every four pages, three committed
// read-write pages and one left reserved. The middle committed page of each
// piece is, in turn, read-only, no-access and a guard page, so that each
// piece is four regions: read-write, its middle page, read-write, reserved.
inline constexpr uint32_t kPage = 0x1000;
inline constexpr uint32_t kBase = scanned::kBase;
inline constexpr uint32_t kEnd = 0x03000000;
inline constexpr uint32_t kPieceStride = 4 * kPage;
inline constexpr uint32_t kPieceCount = (kEnd - kBase) / kPieceStride;  // 500
inline constexpr uint32_t kKinds = 3;                                   // read-only, no access, guard
inline constexpr uint32_t kPerKind = kPieceCount / kKinds + 1;

inline constexpr uint32_t middlePage(uint32_t piece) { return kBase + piece * kPieceStride + kPage; }

inline constexpr std::array<stand_in::Piece, kPieceCount> kPieces = [] {
  std::array<stand_in::Piece, kPieceCount> pieces{};
  for (uint32_t i = 0; i < kPieceCount; ++i) {
    pieces[i] = {kBase + i * kPieceStride, 3 * kPage, 3 * kPage};
  }
  return pieces;
}();

// The middle pages of every third piece from `first` on.
inline constexpr std::array<stand_in::Span, kPerKind> middlePages(uint32_t first) {
  std::array<stand_in::Span, kPerKind> spans{};
  uint32_t n = 0;
  for (uint32_t i = first; i < kPieceCount; i += kKinds) spans[n++] = {middlePage(i), kPage};
  // Unused entries repeat the last one; protecting a page twice changes nothing.
  for (; n < kPerKind; ++n) spans[n] = spans[n - 1];
  return spans;
}
inline constexpr auto kReadOnly = middlePages(0);
inline constexpr auto kNoAccess = middlePages(1);
inline constexpr auto kGuard = middlePages(2);

inline constexpr stand_in::Layout kLayout = {
    .reservation = stand_in::Span{kBase, kEnd - kBase},
    .pieces = kPieces,
    .readOnly = kReadOnly,
    .noAccess = kNoAccess,
    .guard = kGuard,
    .fill = stand_in::Fill::Decoys,
    .seed = 2000,
    // Nothing churns: a still heap, the watch's common case.
    .counter = stand_in::Counter{scanned::kFirst, scanned::kLast, 3, 0},
};

}  // namespace bench::fragmented
