// GameMemory over another process of this machine, through the Win32 calls.
#pragma once

#include "engine/trainer_state.h"

class Win32GameMemory final : public GameMemory {
 public:
  // Opens game.pid for reading, writing and querying its memory, but only
  // while that identifier still belongs to the process that was listed: an
  // identifier is handed out again soon after its process exits, and the
  // lock must never write into the process that received it. A record whose
  // startTime differs from the live process's creation time, or whose
  // creation time cannot be read, is refused.
  GameHandle openGame(const ProcessRecord& game) override;
  std::optional<uint8_t> readByte(GameHandle handle, int32_t address) override;
  bool writeByte(GameHandle handle, int32_t address, uint8_t value) override;
  void closeGame(GameHandle handle) override;
  size_t readBlock(GameHandle handle, uint32_t address, uint8_t* out, size_t size) override;
  std::optional<MemoryRegion> queryRegion(GameHandle handle, uint32_t address) override;
};
