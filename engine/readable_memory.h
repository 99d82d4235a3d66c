// Reads stretches of the game's memory in large blocks, yet gives every
// address the outcome that a one-byte read of it would give.
//
// Read access is granted per 4 KiB page: a byte can be read exactly when the
// page that holds it can. A block read that fails or stops short is therefore
// retried page by page from where it stopped, and a page whose read fails
// holds no readable byte.
#pragma once

#include <functional>
#include <vector>

#include "engine/game_session.h"

inline constexpr uint32_t kPageSize = 0x1000;
// Largest single read of memory not read before. Under Wine a read that
// fails after a readable start costs 0.3 to 0.5 us for each byte before the
// failure (Wine then fetches the span word by word), so blocks stay modest;
// a read that fails at its first page costs no more than one that succeeds.
inline constexpr uint32_t kBlockSize = 0x10000;

inline constexpr uint32_t pageStart(uint32_t address) { return address & ~(kPageSize - 1); }

// The addresses begin up to, not including, end.
struct AddressRange {
  uint32_t begin = 0;
  uint32_t end = 0;
};

// The parts of range not reported as free or reserved, ascending, adjacent
// parts merged. Such memory either fails to read (Windows) or reads as zeros
// (Wine), so no byte there can equal a nitro count of 1 to 3. Where the system
// cannot describe the memory, it is kept.
std::vector<AddressRange> committedRanges(const GameSession& game, AddressRange range);

// Called for each readable piece, ascending: its first address, its bytes.
using ReadableBytes = std::function<void(uint32_t address, const uint8_t* bytes, size_t size)>;

class BlockReader {
 public:
  // blockSize: the largest single read, a multiple of kPageSize.
  explicit BlockReader(const GameSession& game, uint32_t blockSize = kBlockSize)
      : game_(game), blockSize_(blockSize), buffer_(blockSize) {}

  // Reports every readable byte of range to visit, in ascending order.
  void read(AddressRange range, const ReadableBytes& visit);

 private:
  // One read of at most blockSize_ bytes; returns how many leading bytes came.
  size_t readSpan(uint32_t address, uint32_t end, const ReadableBytes& visit);

  const GameSession& game_;
  uint32_t blockSize_;
  std::vector<uint8_t> buffer_;
};
