// Owns one open handle on the game for the length of a pass or a tick.
#pragma once

#include "engine/trainer_state.h"

class GameSession {
 public:
  GameSession(GameMemory& memory, const ProcessRecord& game)
      : memory_(memory), handle_(memory.openGame(game)) {}
  ~GameSession() { memory_.closeGame(handle_); }
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  GameMemory& memory() const { return memory_; }
  GameHandle handle() const { return handle_; }
  bool isOpen() const { return handle_ != nullptr; }

 private:
  GameMemory& memory_;
  GameHandle handle_;
};
