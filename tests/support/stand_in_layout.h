// The memory of a stand-in game, described as data: what it reserves and
// commits, which bytes it holds, and what it changes while it runs. Each suite
// states its own layout and hands it to the stand-in (stand_in_memory.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace stand_in {

struct Span {
  uint32_t base;
  uint32_t size;
  uint32_t end() const { return base + size; }
};

// One allocation: reservedSize bytes from base, of which the first
// committedSize are committed read-write. Inside the layout's reservation
// only the commit is made.
struct Piece {
  uint32_t base;
  uint32_t reservedSize;
  uint32_t committedSize;
};

struct PlantedByte {
  uint32_t address;
  uint8_t value;
};

// What the committed bytes hold before the planted bytes go in.
enum class Fill {
  Zeros,      // as the system commits them
  Decoys,     // byte by byte: 40 % zero, 13 % each of 1, 2 and 3, the rest 4..255
  GameWords,  // word by word: 40 % zero, 20 % small counters, 20 % floats,
              // 20 % pointers into the scanned range
};

// The nitro counter: one committed byte in [first, last] drawn from the
// layout's seed, set to full. Each change of it also rewrites churnPercent of
// the other committed bytes with fresh decoys, as a running game's memory
// churns between two reports.
struct Counter {
  uint32_t first;
  uint32_t last;
  uint8_t full;
  uint32_t churnPercent;
  // A second byte, drawn as the counter's is, that always holds what the
  // counter holds: a copy such as a game keeps for its display.
  bool copy = false;
  // The copy follows the counter only when the game refreshes it from the
  // counter, once a frame (StandInMemory::refreshCopy), as a display does.
  bool copyEachFrame = false;
};

struct Layout {
  // Reserved as a whole (no access) before any piece, so that no other
  // allocation of the process can land in it.
  std::optional<Span> reservation = {};
  std::span<const Piece> pieces = {};
  // Made executable as well, so that Wine describes their piece as two regions.
  std::span<const Span> executable = {};
  // Made read-only: the game neither writes them nor churns them.
  std::span<const Span> readOnly = {};
  // Made no-access, and made guard pages. Both are reported so, yet Wine
  // reads them; Windows does not.
  std::span<const Span> noAccess = {};
  std::span<const Span> guard = {};
  // Taken away from the Linux side of the address space: Wine still reports
  // them as they were, yet reads of them fail, as reads of no-access pages
  // fail on Windows. A hole that is also no-access is what Windows gives: a
  // page reported no-access whose reads fail.
  std::span<const Span> holes = {};
  std::span<const PlantedByte> planted = {};
  Fill fill = Fill::Zeros;
  uint64_t seed = 0;  // of the fill and of the counter's address
  std::optional<Counter> counter = {};
};

}  // namespace stand_in
