// Records the 8,192,000 bytes of a running game's heap that change most,
// every 100 ms, into a capture file (capture_file.h), and prints what the
// capture holds and whether the game's clocks kept the wall clock's pace.
//
//   game_capture PID SECONDS OUT_FILE
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "bench/capture/capture_file.h"
#include "bench/capture/clock_fields.h"
#include "bench/capture/process_memory.h"
#include "bench/capture/window_choice.h"
#include "bench/key_lines.h"

namespace {

constexpr uint32_t kWindowSize = 8192000;  // what the tool's first pass reads
constexpr int kFramePeriodMs = 100;
constexpr int kChoiceSamples = 30;
constexpr int kClockStepMs = 1000;
constexpr int kClockAttempts = 20;

struct ValueShares {
  std::array<double, 4> share{};  // of the bytes 0, 1, 2 and 3
};

ValueShares sharesOf(const std::vector<uint8_t>& bytes) {
  std::array<uint64_t, 256> counts{};
  for (uint8_t b : bytes) ++counts[b];
  ValueShares shares;
  for (int v = 0; v < 4; ++v) shares.share[v] = 100.0 * counts[v] / bytes.size();
  return shares;
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(p * (values.size() - 1) + 0.5)];
}

double median(const std::vector<double>& values) { return percentile(values, 0.5); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: game_capture PID SECONDS OUT_FILE\n");
    return 2;
  }
  const int pid = std::atoi(argv[1]);
  const int frames = std::atoi(argv[2]) * 1000 / kFramePeriodMs;
  capture::ProcessMemory memory(pid);
  const std::vector<capture::Mapping> mappings = capture::heapMappings(pid);
  if (!memory.isOpen() || mappings.empty()) {
    std::fprintf(stderr, "game_capture: cannot read the memory of process %d\n", pid);
    return 1;
  }

  // Until the race runs its clocks stand still: look again for a while.
  std::vector<capture::ClockField> clocks;
  for (int attempt = 0; attempt < kClockAttempts && clocks.empty(); ++attempt) {
    clocks = capture::findClockFields(memory, mappings, kClockStepMs);
  }
  const std::optional<capture::WindowChoice> choice =
      capture::chooseWindow(memory, mappings, kWindowSize, kChoiceSamples, kFramePeriodMs);
  if (!choice) {
    std::fprintf(stderr, "game_capture: no run of heap mappings holds %u bytes\n", kWindowSize);
    return 1;
  }

  capture::Writer writer;
  if (!writer.open(argv[3], {kWindowSize, choice->begin})) {
    std::fprintf(stderr, "game_capture: cannot write %s\n", argv[3]);
    return 1;
  }
  std::vector<uint8_t> before(kWindowSize), now(kWindowSize);
  std::vector<double> changedShares, intervalsMs;
  const uint64_t start = capture::monotonicUs();
  uint64_t last = start;
  auto next = std::chrono::steady_clock::now();
  int written = 0;
  ValueShares firstShares;
  for (; written < frames; ++written) {
    const uint64_t at = capture::monotonicUs();
    if (!memory.read(choice->begin, now.data(), now.size())) break;  // the game has gone
    if (written == 0) {
      writer.writeFirst(0, now.data());
      firstShares = sharesOf(now);
    } else {
      const size_t changed = writer.writeChanges(at - start, before.data(), now.data());
      changedShares.push_back(100.0 * changed / kWindowSize);
      intervalsMs.push_back((at - last) / 1000.0);
    }
    last = at;
    before.swap(now);
    next += std::chrono::milliseconds(kFramePeriodMs);
    std::this_thread::sleep_until(next);
  }
  if (!writer.close() || written < 2) {
    std::fprintf(stderr, "game_capture: only %d frames written\n", written);
    return 1;
  }
  const ValueShares lastShares = sharesOf(before);
  const std::vector<double> rates = capture::clockRates(memory, clocks);

  KeyLines lines;
  lines.add("frames", "frames written, the first whole, the others as changes", written);
  lines.add("seconds", "wall time from the first frame to the last", (last - start) / 1e6, 1);
  lines.add("interval_ms_median", "median time between two frames", median(intervalsMs), 1);
  lines.add("interval_ms_max", "longest time between two frames", percentile(intervalsMs, 1.0), 1);
  lines.add("heap_bytes", "the game's heap mappings sampled to choose the window", choice->heapBytes);
  char source[32];
  std::snprintf(source, sizeof source, "0x%llx", static_cast<unsigned long long>(choice->begin));
  lines.add("window_address", "where the captured window starts in the game", source);
  lines.add("changed_percent_median", "share of the window's bytes that change between two frames, median", median(changedShares), 3);
  lines.add("changed_percent_p10", "the same, 10th percentile", percentile(changedShares, 0.1), 3);
  lines.add("changed_percent_p90", "the same, 90th percentile", percentile(changedShares, 0.9), 3);
  for (int v = 0; v < 4; ++v) {
    lines.add("bytes_" + std::to_string(v) + "_percent_first", "share of the first frame's bytes that are " + std::to_string(v), firstShares.share[v], 2);
    lines.add("bytes_" + std::to_string(v) + "_percent_last", "share of the last frame's bytes that are " + std::to_string(v), lastShares.share[v], 2);
  }
  lines.add("clock_fields", "floats and doubles of the heap that grew like clocks before the capture and could be read after it", rates.size());
  lines.add("clock_rate_median", "their growth over the capture per second of wall time, median (1.0: the game's clocks keep wall time)", median(rates), 3);
  lines.add("clock_rate_p10", "the same, 10th percentile", percentile(rates, 0.1), 3);
  lines.add("clock_rate_p90", "the same, 90th percentile", percentile(rates, 0.9), 3);
  lines.print();
  return 0;
}
