// The replay's game under Wine: the captured window put into this process's
// own memory at the scanned range (its first byte at the first scanned address), changed
// frame by frame at the capture's pace, with the planted nitro counter and
// its copy following the plan's script; what the native replay models in
// bench/replay/capture_memory.h, here for the real tool to read and write.
//
// Only the bytes a frame changes are written, so a byte the tool wrote keeps
// its value until the game changes it, as in the native replay.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bench/capture/capture_file.h"
#include "bench/replay/race_script.h"
#include "engine/scan.h"

namespace replay_game {

inline constexpr uint32_t kRegionBase = static_cast<uint32_t>(kScanBase);
inline constexpr uint32_t kRegionSize = 0x7D1000;  // to the page after the last scanned byte
inline constexpr uint32_t kWindowAddress = kFirstScannedAddress;

// Commits the region, before anything else of the process can take it;
// false with the Windows error.
bool commitRegion(unsigned long& error);

class ReplayTimeline {
 public:
  ReplayTimeline(const capture::Capture& capture, const replay::Search& search);

  // Puts the search's first frame into the committed region.
  void start();

  // Plays every frame and event due at or before ms after the start.
  void runUntil(int64_t ms);

  uint8_t nitro() const;
  // Times the nitro went back to 3 by another process's write.
  int restores() const { return restores_; }
  // Bytes outside the nitro and its copy that hold what neither the capture
  // nor the script put there: the writes of another process.
  size_t foreignBytes(uint32_t* firstAddress) const;

 private:
  uint8_t* window() const;
  void putNitro(uint8_t value);
  void noticeOutsideWrite();
  bool planted(uint32_t offset) const;

  const capture::Capture& capture_;
  const replay::Search& search_;
  std::vector<uint8_t> shadow_;  // the capture as the game last put it
  size_t nextFrame_ = 0;
  size_t nextEvent_ = 0;
  uint8_t lastPut_ = replay::kFullNitro;
  int restores_ = 0;
};

}  // namespace replay_game
