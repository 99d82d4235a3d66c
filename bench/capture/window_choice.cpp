#include "bench/capture/window_choice.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace capture {

namespace {

// A page with more than this share of its bytes changed between two reads was
// written anew (an image, a collector's young objects), not updated: such a
// read counts nothing for it.
constexpr uint32_t kRewrittenBytes = kPage / 4;

}  // namespace

std::optional<WindowChoice> chooseWindow(const ProcessMemory& memory,
                                         const std::vector<Mapping>& mappings, uint32_t windowSize,
                                         int samples, int periodMs) {
  const uint32_t windowPages = windowSize / kPage;
  std::vector<std::vector<uint8_t>> before(mappings.size());
  std::vector<std::vector<uint32_t>> changedPerPage(mappings.size());
  WindowChoice choice;
  for (size_t m = 0; m < mappings.size(); ++m) {
    const uint64_t size = mappings[m].end - mappings[m].begin;
    choice.heapBytes += size;
    before[m].resize(size);
    changedPerPage[m].assign(size / kPage, 0);
  }
  std::vector<uint8_t> now;
  auto next = std::chrono::steady_clock::now();
  for (int sample = 0; sample <= samples; ++sample) {
    for (size_t m = 0; m < mappings.size(); ++m) {
      now.resize(before[m].size());
      if (!memory.read(mappings[m].begin, now.data(), now.size())) continue;
      if (sample > 0) {
        for (size_t page = 0; page < now.size() / kPage; ++page) {
          uint32_t changed = 0;
          for (size_t i = page * kPage; i < (page + 1) * kPage; ++i) changed += now[i] != before[m][i];
          if (changed <= kRewrittenBytes) changedPerPage[m][page] += changed;
        }
      }
      // Copied, not swapped: a swap would hand each mapping's buffer on to the
      // next, and every buffer would grow to the largest mapping's size.
      std::copy(now.begin(), now.end(), before[m].begin());
    }
    next += std::chrono::milliseconds(periodMs);
    std::this_thread::sleep_until(next);
  }

  std::optional<WindowChoice> best;
  for (size_t m = 0; m < mappings.size(); ++m) {
    const std::vector<uint32_t>& pages = changedPerPage[m];
    if (pages.size() < windowPages) continue;
    uint64_t sum = 0;
    for (uint32_t p = 0; p < windowPages; ++p) sum += pages[p];
    for (size_t first = 0;; ++first) {
      if (!best || sum > best->changedBytes) {
        best = WindowChoice{mappings[m].begin + first * kPage, sum, choice.heapBytes};
      }
      if (first + windowPages >= pages.size()) break;
      sum += pages[first + windowPages];
      sum -= pages[first];
    }
  }
  return best;
}

}  // namespace capture
