// A process list that hands out a fixed snapshot.
#pragma once

#include <vector>

#include "engine/trainer_state.h"

class FakeProcessList final : public ProcessList {
 public:
  explicit FakeProcessList(std::vector<ProcessRecord> snapshot) : snapshot_(std::move(snapshot)) {}
  std::vector<ProcessRecord> listProcesses() override {
    ++calls;
    return snapshot_;
  }
  int calls = 0;

 private:
  std::vector<ProcessRecord> snapshot_;
};
