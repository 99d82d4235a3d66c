#include "tests/e2e/sim_game_memory.h"

#include <windows.h>

#include "tests/e2e/sim_game_protocol.h"

namespace sim_game {

namespace {

constexpr uint32_t kSlots = 6;
constexpr uint32_t kSlotGranules = (kAreaEnd - kAreaBase) / kGranule / kSlots;  // 21
constexpr uint32_t kMinPieceGranules = 2;
constexpr uint32_t kMaxPieceGranules = 5;
constexpr uint32_t kHalfCommittedSlot = 2;

// Share of the committed bytes rewritten on every change of the counter, in
// percent. With about 13 % of the bytes equal to each of 1, 2 and 3, a decoy
// survives a report with a new count only when it was rewritten to that count:
// 6 % x 13 %, so each report keeps under 1 % of the candidates and three to
// five reports leave the counter alone.
constexpr uint32_t kChurnPercent = 6;

void* at(uint32_t address) { return reinterpret_cast<void*>(static_cast<uintptr_t>(address)); }

}  // namespace

uint64_t Prng::next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::vector<Piece> layoutFor(uint64_t seed) {
  Prng prng(seed);
  std::vector<Piece> pieces;
  for (uint32_t slot = 0; slot < kSlots; ++slot) {
    uint32_t granules = kMinPieceGranules + prng.below(kMaxPieceGranules - kMinPieceGranules + 1);
    uint32_t offset;
    if (slot == 0) {
      offset = 0;  // the range's base page: its first byte is never scanned
    } else if (slot == kSlots - 1) {
      offset = kSlotGranules - granules;  // up to kAreaEnd, past the last scanned byte
    } else {
      offset = 1 + prng.below(kSlotGranules - granules - 1);  // free granules either side
    }
    uint32_t base = kAreaBase + (slot * kSlotGranules + offset) * kGranule;
    uint32_t size = granules * kGranule;
    uint32_t committed = slot == kHalfCommittedSlot ? size / 2 : size;
    pieces.push_back({base, size, committed});
  }
  return pieces;
}

GameMemory::GameMemory(uint64_t seed) : prng_(seed ^ 0x6E69747230ull), pieces_(layoutFor(seed)) {
  ok_ = true;
  for (const Piece& piece : pieces_) {
    if (VirtualAlloc(at(piece.base), piece.reservedSize, MEM_RESERVE, PAGE_READWRITE) != at(piece.base) ||
        VirtualAlloc(at(piece.base), piece.committedSize, MEM_COMMIT, PAGE_READWRITE) != at(piece.base)) {
      ok_ = false;
      return;
    }
    committedBytes_ += piece.committedSize;
  }
  for (uint32_t i = 0; i < committedBytes_; ++i) *byteAt(addressOfIndex(i)) = decoyByte();
  do {
    nitroAddress_ = addressOfIndex(prng_.below(committedBytes_));
  } while (nitroAddress_ < kScannedFirst || nitroAddress_ > kScannedLast);
  *byteAt(nitroAddress_) = kFullNitro;
}

GameMemory::~GameMemory() {
  for (const Piece& piece : pieces_) VirtualFree(at(piece.base), 0, MEM_RELEASE);
}

int GameMemory::readNitro() const { return ok_ ? *byteAt(nitroAddress_) : -1; }

int GameMemory::useNitro() {
  int now = readNitro();
  if (now > 0) setNitro(now - 1);
  return readNitro();
}

int GameMemory::refill() {
  setNitro(kFullNitro);
  return readNitro();
}

void GameMemory::setNitro(int value) {
  if (!ok_) return;
  *byteAt(nitroAddress_) = static_cast<uint8_t>(value);
  churnDecoys();
}

void GameMemory::churnDecoys() {
  uint32_t rewrites = committedBytes_ / 100 * kChurnPercent;
  for (uint32_t i = 0; i < rewrites; ++i) {
    uint32_t address = addressOfIndex(prng_.below(committedBytes_));
    if (address != nitroAddress_) *byteAt(address) = decoyByte();
  }
}

volatile uint8_t* GameMemory::byteAt(uint32_t address) const {
  return static_cast<volatile uint8_t*>(at(address));
}

uint32_t GameMemory::addressOfIndex(uint32_t index) const {
  for (const Piece& piece : pieces_) {
    if (index < piece.committedSize) return piece.base + index;
    index -= piece.committedSize;
  }
  return 0;  // not reached for index < committedBytes_
}

uint8_t GameMemory::decoyByte() {
  uint32_t roll = prng_.below(100);
  if (roll < 40) return 0;
  if (roll < 53) return 1;
  if (roll < 66) return 2;
  if (roll < 79) return 3;
  return static_cast<uint8_t>(4 + prng_.below(252));
}

}  // namespace sim_game
