// The game as the engine sees it in the replay: the captured window at the
// scanned range (its first byte at the first scanned address), as it was at
// the simulated clock's time, with the planted nitro counter and its copy.
//
// The pages from the scanned range's base page to its last byte's page are
// committed and readable; the bytes of them outside the window read as 0;
// everything else is free, so a read that reaches it stops there (the
// Windows rule, as the unit tests' fake gives it). A write to the nitro sets
// the count; a write to its copy holds until the game next refreshes the copy
// (the next frame or the next change of the count); a write anywhere else
// holds until the game next changes that byte in the capture.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>

#include "bench/replay/frame_cursor.h"
#include "engine/scan.h"
#include "engine/trainer_state.h"

namespace replay {

inline constexpr uint32_t kWindowAddress = kFirstScannedAddress;
inline constexpr uint32_t kRegionBase = static_cast<uint32_t>(kScanBase);
inline constexpr uint32_t kRegionEnd = 0x03001000;
inline constexpr uint32_t kAddressSpaceEnd = 0x80000000;

// What the engine asked of the game, by the handler that asked.
struct MemoryCost {
  int64_t reads = 0;    // readBlock and readByte calls
  int64_t bytes = 0;    // bytes asked for
  int64_t queries = 0;  // queryRegion calls
  int64_t writes = 0;
  int64_t opens = 0;
};

// Slot 0: the hotkey passes; slot n: the timer whose number is n.
inline constexpr size_t kCostSlots = 8;
using MemoryCosts = std::array<MemoryCost, kCostSlots>;

class CaptureMemory final : public GameMemory {
 public:
  CaptureMemory(const Frames& frames, FrameCursor& cursor, uint64_t startUs, uint32_t nitroOffset,
                std::optional<uint32_t> copyOffset);

  // The simulated clock, in ms since the search's start; forward only.
  void setNow(int64_t ms);
  void useNitro();
  void restartNitro();
  uint8_t nitro() const { return nitro_; }
  uint32_t nitroAddress() const { return kWindowAddress + nitroOffset_; }
  std::optional<uint32_t> copyAddress() const;

  void chargeTo(size_t slot) { slot_ = slot; }
  const MemoryCosts& costs() const { return costs_; }

  GameHandle openGame(const ProcessRecord& game) override;
  void closeGame(GameHandle handle) override;
  std::optional<uint8_t> readByte(GameHandle handle, int32_t address) override;
  bool writeByte(GameHandle handle, int32_t address, uint8_t value) override;
  size_t readBlock(GameHandle handle, uint32_t address, uint8_t* out, size_t size) override;
  std::optional<MemoryRegion> queryRegion(GameHandle handle, uint32_t address) override;

 private:
  struct Held {
    uint8_t value;
    uint8_t captured;  // the capture's byte when it was written
  };
  // The byte at a readable address, as the game holds it now.
  uint8_t byteAt(uint32_t address) const;

  const Frames& frames_;
  FrameCursor& cursor_;
  uint64_t startUs_;
  uint32_t nitroOffset_;
  std::optional<uint32_t> copyOffset_;
  uint8_t nitro_ = 3;
  std::optional<uint8_t> copyWritten_;
  std::map<uint32_t, Held> written_;  // by address
  size_t slot_ = 0;
  MemoryCosts costs_{};
  int openHandles_ = 0;
};

}  // namespace replay
