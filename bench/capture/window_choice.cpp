#include "bench/capture/window_choice.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace capture {

void addUpdatedBytes(const uint8_t* before, const uint8_t* now, size_t pages, uint32_t* changedPerPage) {
  for (size_t page = 0; page < pages; ++page) {
    uint32_t changed = 0;
    for (size_t i = page * kPage; i < (page + 1) * kPage; ++i) changed += now[i] != before[i];
    if (changed <= kRewrittenBytes) changedPerPage[page] += changed;
  }
}

std::optional<WindowChoice> busiestWindow(const std::vector<Mapping>& mappings,
                                          const std::vector<std::vector<uint32_t>>& changedPerPage,
                                          uint32_t windowPages) {
  std::optional<WindowChoice> best;
  for (size_t m = 0; m < mappings.size(); ++m) {
    const std::vector<uint32_t>& pages = changedPerPage[m];
    if (windowPages == 0 || pages.size() < windowPages) continue;
    uint64_t sum = 0;
    for (uint32_t p = 0; p < windowPages; ++p) sum += pages[p];
    for (size_t first = 0;; ++first) {
      if (!best || sum > best->changedBytes) best = WindowChoice{mappings[m].begin + first * kPage, sum, 0};
      if (first + windowPages >= pages.size()) break;
      sum += pages[first + windowPages];
      sum -= pages[first];
    }
  }
  return best;
}

std::optional<WindowChoice> chooseWindow(const ProcessMemory& memory,
                                         const std::vector<Mapping>& mappings, uint32_t windowSize,
                                         int samples, int periodMs) {
  const uint32_t windowPages = windowSize / kPage;
  std::vector<std::vector<uint8_t>> before(mappings.size());
  std::vector<std::vector<uint32_t>> changedPerPage(mappings.size());
  uint64_t heapBytes = 0;
  for (size_t m = 0; m < mappings.size(); ++m) {
    const uint64_t size = mappings[m].end - mappings[m].begin;
    heapBytes += size;
    before[m].resize(size);
    changedPerPage[m].assign(size / kPage, 0);
  }
  std::vector<uint8_t> now;
  auto next = std::chrono::steady_clock::now();
  for (int sample = 0; sample <= samples; ++sample) {
    for (size_t m = 0; m < mappings.size(); ++m) {
      now.resize(before[m].size());
      if (!memory.read(mappings[m].begin, now.data(), now.size())) continue;
      if (sample > 0) addUpdatedBytes(before[m].data(), now.data(), now.size() / kPage, changedPerPage[m].data());
      // Copied, not swapped: a swap would hand each mapping's buffer on to the
      // next, and every buffer would grow to the largest mapping's size.
      std::copy(now.begin(), now.end(), before[m].begin());
    }
    next += std::chrono::milliseconds(periodMs);
    std::this_thread::sleep_until(next);
  }

  std::optional<WindowChoice> best = busiestWindow(mappings, changedPerPage, windowPages);
  if (best) best->heapBytes = heapBytes;
  return best;
}

}  // namespace capture
