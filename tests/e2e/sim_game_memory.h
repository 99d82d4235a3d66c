// The simulated game's memory: pieces committed across the range the tool
// scans, filled with bytes in which 1, 2 and 3 are common, one of them the
// nitro counter. Every change of the counter also rewrites a share of the
// other bytes, the way a running game's memory churns between two reports.
#pragma once

#include <cstdint>
#include <vector>

namespace sim_game {

// Where the pieces go: the tool scans 0x02830001..0x03000000.
inline constexpr uint32_t kAreaBase = 0x02830000;
inline constexpr uint32_t kAreaEnd = 0x03010000;
inline constexpr uint32_t kGranule = 0x10000;  // VirtualAlloc's reservation unit
// The counter lies where the tool looks; decoys fill the rest of the pieces too.
inline constexpr uint32_t kScannedFirst = 0x02830001;
inline constexpr uint32_t kScannedLast = 0x03000000;

struct Piece {
  uint32_t base;
  uint32_t reservedSize;
  uint32_t committedSize;  // from base; the rest of the reservation stays uncommitted
};

// splitmix64: small, seedable, and the same on every compiler.
class Prng {
 public:
  explicit Prng(uint64_t seed) : state_(seed) {}
  uint64_t next();
  uint32_t below(uint32_t bound) { return static_cast<uint32_t>(next() % bound); }

 private:
  uint64_t state_;
};

// The pieces for one seed: separate allocations with free gaps between them,
// the first at kAreaBase, the last covering the range's last byte, and one
// whose reservation is only half committed.
std::vector<Piece> layoutFor(uint64_t seed);

class GameMemory {
 public:
  // Commits the pieces and fills them; ok() tells whether every allocation
  // landed where it was asked to.
  explicit GameMemory(uint64_t seed);
  ~GameMemory();
  GameMemory(const GameMemory&) = delete;
  GameMemory& operator=(const GameMemory&) = delete;

  bool ok() const { return ok_; }
  uint32_t nitroAddress() const { return nitroAddress_; }
  uint32_t committedBytes() const { return committedBytes_; }
  int readNitro() const;
  // The only writes of the counter; both churn the decoys as well.
  int useNitro();
  int refill();

 private:
  void setNitro(int value);
  void churnDecoys();
  volatile uint8_t* byteAt(uint32_t address) const;
  uint32_t addressOfIndex(uint32_t index) const;  // index into the committed bytes
  uint8_t decoyByte();

  Prng prng_;
  std::vector<Piece> pieces_;
  bool ok_ = false;
  uint32_t committedBytes_ = 0;
  uint32_t nitroAddress_ = 0;
};

}  // namespace sim_game
