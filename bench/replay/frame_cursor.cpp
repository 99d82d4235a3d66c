#include "bench/replay/frame_cursor.h"

#include <algorithm>
#include <cstring>

namespace replay {

Frames::Frames(const capture::Capture& capture) : capture_(capture) {
  std::vector<uint8_t> bytes(windowSize());
  for (size_t f = 0; f < count(); ++f) {
    for (const capture::Run& run : capture_.frames[f].runs) {
      std::memcpy(bytes.data() + run.offset, run.bytes.data(), run.bytes.size());
    }
    if (f % kKeyEvery == 0) keys_.push_back(bytes);
  }
}

size_t Frames::frameAt(uint64_t timeUs) const {
  const auto after = std::upper_bound(capture_.frames.begin(), capture_.frames.end(), timeUs,
                                      [](uint64_t t, const capture::Frame& f) { return t < f.timeUs; });
  return after == capture_.frames.begin() ? 0 : static_cast<size_t>(after - capture_.frames.begin()) - 1;
}

FrameCursor::FrameCursor(const Frames& frames) : frames_(frames), bytes_(frames.windowSize()) {}

void FrameCursor::apply(size_t frame) {
  for (const capture::Run& run : frames_.capture().frames[frame].runs) {
    std::memcpy(bytes_.data() + run.offset, run.bytes.data(), run.bytes.size());
  }
}

void FrameCursor::moveTo(size_t frame) {
  frame = std::min(frame, frames_.count() - 1);
  if (frame == frame_) return;
  const size_t key = frame / Frames::kKeyEvery;
  if (frame_ == SIZE_MAX || frame < frame_ || frame_ < key * Frames::kKeyEvery) {
    bytes_ = frames_.keyFrame(key);
    frame_ = key * Frames::kKeyEvery;
  }
  while (frame_ < frame) apply(++frame_);
}

}  // namespace replay
