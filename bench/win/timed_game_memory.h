// A GameMemory that forwards to another and adds up, per operation, how often
// it was called and how long the calls took: the breakdown of a pass.
#pragma once

#include "bench/win/samples.h"
#include "engine/trainer_state.h"

struct CallTally {
  int calls = 0;
  double ms = 0;
  uint64_t bytes = 0;
};

class TimedGameMemory final : public GameMemory {
 public:
  explicit TimedGameMemory(GameMemory& inner) : inner_(inner) {}

  GameHandle openGame(const ProcessRecord& game) override {
    GameHandle handle = nullptr;
    add(opens, [&] { handle = inner_.openGame(game); });
    return handle;
  }
  std::optional<uint8_t> readByte(GameHandle handle, int32_t address) override {
    std::optional<uint8_t> byte;
    add(byteReads, [&] { byte = inner_.readByte(handle, address); });
    return byte;
  }
  bool writeByte(GameHandle handle, int32_t address, uint8_t value) override {
    return inner_.writeByte(handle, address, value);
  }
  void closeGame(GameHandle handle) override {
    add(closes, [&] { inner_.closeGame(handle); });
  }
  size_t readBlock(GameHandle handle, uint32_t address, uint8_t* out, size_t size) override {
    size_t got = 0;
    add(blockReads, [&] { got = inner_.readBlock(handle, address, out, size); });
    blockReads.bytes += size;
    if (got < size) ++failedBlockReads;
    return got;
  }
  std::optional<MemoryRegion> queryRegion(GameHandle handle, uint32_t address) override {
    std::optional<MemoryRegion> region;
    add(queries, [&] { region = inner_.queryRegion(handle, address); });
    return region;
  }

  CallTally opens, closes, byteReads, blockReads, queries;
  int failedBlockReads = 0;

 private:
  template <typename Call>
  void add(CallTally& tally, Call&& call) {
    ++tally.calls;
    tally.ms += timeMs(call);
  }

  GameMemory& inner_;
};
