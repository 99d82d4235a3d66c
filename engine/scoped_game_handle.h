// Owns one open handle on the game for the length of a pass or a tick.
#pragma once

#include "engine/trainer_state.h"

class ScopedGameHandle {
 public:
  ScopedGameHandle(GameMemory& memory, const ProcessRecord& game)
      : memory_(memory), handle_(memory.openGame(game)) {}
  ~ScopedGameHandle() { memory_.closeGame(handle_); }
  ScopedGameHandle(const ScopedGameHandle&) = delete;
  ScopedGameHandle& operator=(const ScopedGameHandle&) = delete;

  GameMemory& memory() const { return memory_; }
  GameHandle handle() const { return handle_; }
  bool isOpen() const { return handle_ != nullptr; }

 private:
  GameMemory& memory_;
  GameHandle handle_;
};
