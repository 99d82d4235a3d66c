// Reads stretches of the game's memory in large blocks, yet gives every
// address the outcome that a one-byte read of it would give.
//
// Read access is granted per 4 KiB page: a byte can be read exactly when the
// page that holds it can. A block read that fails or stops short is therefore
// retried from where it stopped, in the end page by page, and a page whose
// read fails holds no readable byte.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/scoped_game_handle.h"

inline constexpr uint32_t kPageSize = 0x1000;
// Largest single read of memory that may not be readable throughout. Under
// Wine a read that fails after a readable start costs in proportion to the
// bytes before the failure (Wine then fetches the span word by word), so
// blocks stay modest; a read that fails at its first page costs no more than
// one that succeeds.
inline constexpr uint32_t kBlockSize = 0x10000;
// Largest single read of memory the system reports readable, where a read is
// expected to succeed. Each call saved is a cross-process round trip; at this
// size the call's own cost is already small against the copy, while every
// page of a buffer new to the pass costs more the first time a read fills
// it, so a larger buffer would buy nothing.
inline constexpr uint32_t kLargestRead = 0x100000;

inline constexpr uint32_t pageStart(uint32_t address) { return address & ~(kPageSize - 1); }

// The parts of range not reported as free or reserved, ascending, adjacent
// parts of the same readability merged. Such memory either fails to read
// (Windows) or reads as zeros (Wine), so no byte there can equal a nitro count
// of 1 to 3. Where the system cannot describe the memory, it is kept, and not
// reported readable.
std::vector<CommittedRange> committedRanges(const ScopedGameHandle& game, AddressRange range);

// Which parts of the game's memory the system reports readable, asked of the
// system afresh: on Windows a read that touches a guard page takes the guard
// off, and no-access pages hold no nitro. For reads of a few addresses (the
// lock's); the passes and the watch read from the kept RegionMap instead.
// Addresses are asked in ascending order; one query answers for its whole
// region, so a sweep over many candidates asks once a region.
class ReadableRegions {
 public:
  explicit ReadableRegions(const ScopedGameHandle& game) : game_(game) {}

  // The parts of range reported committed and readable, ascending, appended
  // to out. Memory the system cannot describe is left out.
  void readableParts(AddressRange range, std::vector<AddressRange>& out);
  bool isReadable(uint32_t address);

 private:
  // The region that holds address, from the last answer where it holds it.
  std::optional<MemoryRegion> regionAt(uint32_t address);

  const ScopedGameHandle& game_;
  std::optional<MemoryRegion> last_;
};

// Called for each readable piece, ascending: its first address, its bytes.
using PieceVisitor = std::function<void(uint32_t address, const uint8_t* bytes, size_t size)>;

class BlockReader {
 public:
  // bufferSize: the largest read expected; a larger one makes room for itself.
  BlockReader(const ScopedGameHandle& game, size_t bufferSize);
  // Reads into keptBuffer, which grows to the largest read and is kept by the
  // caller from one pass to the next: a page of the buffer that a read fills
  // for the first time costs more than the copy itself (under Wine the
  // wineserver's side takes the page fault), so warm pages are reused.
  BlockReader(const ScopedGameHandle& game, std::vector<uint8_t>& keptBuffer);

  // Reports every readable byte of range to visit, in ascending order, from
  // reads of at most blockSize bytes (a multiple of kPageSize). A read that
  // stops short goes on page by page from where it stopped; a page whose read
  // fails is skipped.
  void read(AddressRange range, uint32_t blockSize, const PieceVisitor& visit);

  // The same for a range the system reports readable: reads of up to
  // kLargestRead, so that a region costs one call. Where one stops short all
  // the same, the rest of it is read as read() reads, in kBlockSize blocks,
  // and false is returned.
  bool readReportedReadable(AddressRange range, const PieceVisitor& visit);

 private:
  // One read of [address, end); returns how many leading bytes came.
  size_t readSpan(uint32_t address, uint32_t end, const PieceVisitor& visit);

  const ScopedGameHandle& game_;
  std::vector<uint8_t> ownBuffer_;
  // Grown by resizing, which fills the new pages here, in this process,
  // before any read does.
  std::vector<uint8_t>& buffer_;
};
