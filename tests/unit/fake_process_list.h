// The system's processes for the engine's tests: a table of the processes
// that run, and the snapshot a listing hands out, which a test can set apart
// from the table to play a process that exits, or whose identifier another
// process takes, between the listing and the open.
#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/trainer_state.h"

class FakeProcessList final : public ProcessList {
 public:
  // These processes run and are listed, by identifier and name only.
  explicit FakeProcessList(std::vector<ProcessRecord> running) { setRunning(std::move(running)); }

  void setRunning(std::vector<ProcessRecord> running) {
    running_ = std::move(running);
    snapshot_ = running_;
    for (ProcessRecord& entry : snapshot_) entry.startTime = 0;
  }
  // The next listings hand out these entries, whatever runs.
  void setSnapshot(std::vector<ProcessRecord> snapshot) { snapshot_ = std::move(snapshot); }
  // The process ends and leaves the listing; a hold on it stays, as a
  // handle on an exited process does.
  void exit(int32_t pid) {
    std::erase_if(running_, [pid](const ProcessRecord& p) { return p.pid == pid; });
    std::erase_if(snapshot_, [pid](const ProcessRecord& p) { return p.pid == pid; });
  }

  std::vector<ProcessRecord> listProcesses() override {
    ++listings;
    return snapshot_;
  }
  std::optional<ProcessRecord> holdGame(int32_t pid) override {
    opened.push_back(pid);
    held_.reset();
    const auto live = std::find_if(running_.begin(), running_.end(),
                                   [pid](const ProcessRecord& p) { return p.pid == pid; });
    if (live == running_.end()) return std::nullopt;
    held_ = pid;
    return *live;
  }
  void releaseGame() override {
    ++releases;
    held_.reset();
  }

  // The identifier of the process held now, if any.
  std::optional<int32_t> held() const { return held_; }

  int listings = 0;
  std::vector<int32_t> opened;  // every identifier holdGame was asked for
  int releases = 0;

 private:
  std::vector<ProcessRecord> running_;
  std::vector<ProcessRecord> snapshot_;
  std::optional<int32_t> held_;
};
