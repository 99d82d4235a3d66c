// The captured window as it was at a given time: the frame whose time is the
// last at or before it. A cursor moves forward only, as a simulated clock
// does; each starts from the nearest key frame, a whole copy kept every few
// hundred frames, so that many cursors can start anywhere cheaply.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/capture/capture_file.h"

namespace replay {

class Frames {
 public:
  explicit Frames(const capture::Capture& capture);

  const capture::Capture& capture() const { return capture_; }
  uint32_t windowSize() const { return capture_.header.windowSize; }
  size_t count() const { return capture_.frames.size(); }
  uint64_t timeUs(size_t frame) const { return capture_.frames[frame].timeUs; }
  uint64_t lastTimeUs() const { return capture_.frames.back().timeUs; }
  // The last frame at or before timeUs (the first before the first).
  size_t frameAt(uint64_t timeUs) const;

  // Key frame k is frame k * kKeyEvery, whole.
  static constexpr size_t kKeyEvery = 300;
  const std::vector<uint8_t>& keyFrame(size_t k) const { return keys_[k]; }

 private:
  const capture::Capture& capture_;
  std::vector<std::vector<uint8_t>> keys_;
};

class FrameCursor {
 public:
  explicit FrameCursor(const Frames& frames);

  // Moves to the frame, from the nearest key frame at or before it when it
  // lies behind the cursor or far ahead.
  void moveTo(size_t frame);
  size_t frame() const { return frame_; }
  const uint8_t* bytes() const { return bytes_.data(); }

 private:
  void apply(size_t frame);
  const Frames& frames_;
  std::vector<uint8_t> bytes_;
  size_t frame_ = SIZE_MAX;
};

}  // namespace replay
