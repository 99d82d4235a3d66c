// Whether the captured game's clocks kept the wall clock's pace through the
// whole capture: the floats and doubles of the captured window that grew
// like clocks over its first seconds (0.5 to 2 times the frames' time, two
// steps that agree within 2 %), and what each grew over the whole capture
// per second of the frames' time.
//
//   capture_clocks CAPTURE
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "bench/capture/capture_file.h"
#include "bench/capture/clock_rule.h"
#include "bench/key_lines.h"
#include "bench/replay/frame_cursor.h"

namespace {

constexpr uint64_t kStepUs = 1000000;

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: capture_clocks CAPTURE\n");
    return 2;
  }
  capture::Capture capture;
  std::string why;
  if (!capture::readCapture(argv[1], capture, why)) {
    std::fprintf(stderr, "capture_clocks: %s\n", why.c_str());
    return 1;
  }
  const replay::Frames frames(capture);
  const size_t at[3] = {0, frames.frameAt(kStepUs), frames.frameAt(2 * kStepUs)};
  const size_t last = frames.count() - 1;
  std::vector<std::vector<uint8_t>> bytes;
  replay::FrameCursor cursor(frames);
  for (size_t frame : {at[0], at[1], at[2], last}) {
    cursor.moveTo(frame);
    bytes.emplace_back(cursor.bytes(), cursor.bytes() + frames.windowSize());
  }
  const double t1 = (frames.timeUs(at[1]) - frames.timeUs(at[0])) / 1e6;
  const double t2 = (frames.timeUs(at[2]) - frames.timeUs(at[1])) / 1e6;
  const double whole = (frames.timeUs(last) - frames.timeUs(at[2])) / 1e6;
  std::vector<double> rates;
  for (const bool isDouble : {false, true}) {
    const size_t width = isDouble ? 8 : 4;
    for (size_t offset = 0; offset + width <= frames.windowSize(); offset += width) {
      std::optional<double> v[4];
      for (int i = 0; i < 4; ++i) v[i] = capture::fieldValue(&bytes[i][offset], isDouble);
      if (!v[0] || !v[1] || !v[2] || !v[3] || !capture::growsLikeClock(*v[0], *v[1], *v[2], t1, t2)) {
        continue;
      }
      rates.push_back((*v[3] - *v[2]) / whole);
    }
  }
  size_t steady = 0;
  for (double rate : rates) steady += std::fabs(rate - 1.0) < 0.01;
  KeyLines lines;
  lines.add("clock_fields", "fields of the window that grew like clocks over the capture's first 2 s", rates.size());
  lines.add("clock_seconds", "frames' time from the third second to the last frame, over which the rates below are taken", whole, 1);
  lines.add("clock_rate_median", "their growth from then to the last frame per second of the frames' time, median (1.0: the game's clocks keep wall time)", percentile(rates, 0.5), 4);
  lines.add("clock_rate_p10", "the same, 10th percentile", percentile(rates, 0.1), 4);
  lines.add("clock_rate_p90", "the same, 90th percentile", percentile(rates, 0.9), 4);
  lines.add("clock_fields_within_1_percent", "fields whose rate over the whole capture is within 1 % of 1.0", steady);
  lines.print();
  return 0;
}
