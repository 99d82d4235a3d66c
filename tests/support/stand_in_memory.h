// Sets up a stand-in game's layout (stand_in_layout.h) in this process's own
// memory and plays the game's part on it: the counter and its churn.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/prng.h"
#include "tests/support/stand_in_layout.h"

namespace stand_in {

class StandInMemory {
 public:
  // Reserves, commits, fills and plants as the layout says; failure() tells
  // what did not work. The memory stays for the life of the process.
  explicit StandInMemory(const Layout& layout);
  StandInMemory(const StandInMemory&) = delete;
  StandInMemory& operator=(const StandInMemory&) = delete;

  // Empty when every step landed where the layout put it, otherwise
  // "<step> <Windows error>".
  const std::string& failure() const { return failure_; }
  bool ok() const { return failure_.empty(); }

  // Whether address is committed here, readable and outside the holes, so
  // that reading it cannot fault.
  bool holds(uint32_t address) const;
  uint8_t byteAt(uint32_t address) const;

  // The counter; 0 and -1 when the layout has none.
  uint32_t nitroAddress() const { return nitroAddress_; }
  int readNitro() const;
  // The counter's copy (Counter::copy); -1 when the layout has none.
  int readCopy() const;
  // The game's frame: a copy refreshed once a frame takes the counter's value.
  void refreshCopy();
  // The copy stops following the counter and keeps what it holds: a field
  // that merely held the same counts.
  void detachCopy() { copyDetached_ = true; }
  // The only writes of the counter; both churn the other bytes as well.
  int useNitro();  // one less, not below 0; returns the count it put
  int refill();    // back to full; returns the count it put

  // What a game does that no longer keeps its nitro where it did: puts
  // other data there (the byte as given, nothing else churned), or gives the
  // page back. Once its page is gone readNitro() is -1.
  int putNitro(uint8_t value);
  int unmapNitroPage();

  // Writes one byte where holds() says it may; false elsewhere.
  bool setByte(uint32_t address, uint8_t value);
  // Takes the 4 KiB page holding address away from the Linux side, as the
  // layout's holes are: Wine still reports it as before, yet reads and writes
  // of it from other processes fail. 0 on success, otherwise the Linux error.
  long unmapPage(uint32_t address);

 private:
  bool build(const Layout& layout);
  bool fail(const char* step);
  void fill(Fill kind);
  void placeCounter();
  void setNitro(int value);
  void churn();
  bool offLimits(uint32_t address) const;  // would fault if touched here
  uint32_t addressOfIndex(uint32_t index) const;  // index into the committed bytes
  uint8_t decoyByte();

  std::vector<Piece> pieces_;
  std::vector<Span> offLimits_;  // holes, no-access and guard pages
  std::optional<Counter> counter_;
  Prng prng_;
  uint32_t wordSeed_;
  uint32_t committedBytes_ = 0;
  uint32_t nitroAddress_ = 0;
  uint32_t copyAddress_ = 0;  // 0: no copy
  bool copyDetached_ = false;
  std::string failure_;
};

}  // namespace stand_in
