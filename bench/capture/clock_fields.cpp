#include "bench/capture/clock_fields.h"

#include <time.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <thread>

#include "bench/capture/clock_rule.h"

namespace capture {

uint64_t monotonicUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000 + static_cast<uint64_t>(now.tv_nsec) / 1000;
}

std::vector<ClockField> findClockFields(const ProcessMemory& memory,
                                        const std::vector<Mapping>& mappings, int stepMs) {
  // Every mapping read at each of three moments, so the steps are the same for all.
  std::vector<std::vector<uint8_t>> reads[3];
  uint64_t times[3];
  for (int r = 0; r < 3; ++r) {
    if (r > 0) std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
    times[r] = monotonicUs();
    for (const Mapping& mapping : mappings) {
      std::vector<uint8_t> bytes(mapping.end - mapping.begin);
      if (!memory.read(mapping.begin, bytes.data(), bytes.size())) bytes.clear();
      reads[r].push_back(std::move(bytes));
    }
  }
  const double step1 = (times[1] - times[0]) / 1e6;
  const double step2 = (times[2] - times[1]) / 1e6;
  std::vector<ClockField> found;
  for (size_t m = 0; m < mappings.size(); ++m) {
    const size_t size = reads[0][m].size();
    if (size == 0 || reads[1][m].size() != size || reads[2][m].size() != size) continue;
    for (const bool isDouble : {false, true}) {
      const size_t width = isDouble ? 8 : 4;
      for (size_t offset = 0; offset + width <= size; offset += width) {
        const auto v0 = fieldValue(&reads[0][m][offset], isDouble);
        const auto v1 = fieldValue(&reads[1][m][offset], isDouble);
        const auto v2 = fieldValue(&reads[2][m][offset], isDouble);
        if (!v0 || !v1 || !v2 || !growsLikeClock(*v0, *v1, *v2, step1, step2)) continue;
        found.push_back({mappings[m].begin + offset, isDouble, *v2, times[2]});
      }
    }
  }
  return found;
}

std::vector<double> clockRates(const ProcessMemory& memory, std::vector<ClockField>& fields) {
  std::vector<double> rates;
  for (ClockField& field : fields) {
    uint8_t bytes[8];
    const uint64_t now = monotonicUs();
    if (!memory.read(field.address, bytes, field.isDouble ? 8 : 4)) continue;
    const auto value = fieldValue(bytes, field.isDouble);
    if (!value) continue;
    rates.push_back((*value - field.value) / ((now - field.readUs) / 1e6));
    field.value = *value;
    field.readUs = now;
  }
  return rates;
}

}  // namespace capture
