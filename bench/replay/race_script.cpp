#include "bench/replay/race_script.h"

#include <algorithm>

#include "tests/support/prng.h"

namespace replay {

namespace {

constexpr int64_t kUseGapMinMs = 4000, kUseGapMaxMs = 15000;
constexpr int64_t kRestartAfterZeroMinMs = 2000, kRestartAfterZeroMaxMs = 6000;
constexpr uint32_t kEarlyRestartPercent = 8;
constexpr uint32_t kSkipPercent = 25;
constexpr int64_t kReactionMinMs = 200, kReactionMaxMs = 2000;
constexpr int64_t kLateByMinMs = 50, kLateByMaxMs = 300;
// A use takes its time in a race (the boost lasts): the use that makes a
// report late comes at least this long after the change before it.
constexpr int64_t kLateUseAfterChangeMs = 1000;
constexpr uint32_t kLatePressChoices = 2;  // the late press is one of the first two, which every search makes

int64_t between(Prng& prng, int64_t low, int64_t high) {
  return low + static_cast<int64_t>(prng.below(static_cast<uint32_t>(high - low + 1)));
}

}  // namespace

Search makeSearch(uint64_t seed, const ScriptOptions& options, uint32_t windowSize,
                  uint64_t captureUs) {
  Prng prng(seed);
  Search search;
  search.seed = seed;
  search.endMs = options.leadMs + kScriptMs;
  const uint64_t span = static_cast<uint64_t>(search.endMs + kHoldMs) * 1000;
  search.startUs = captureUs > span ? prng.next() % (captureUs - span) : 0;
  search.nitroOffset = prng.below(windowSize);
  if (options.copy) {
    do {
      search.copyOffset = prng.below(windowSize);
    } while (*search.copyOffset == search.nitroOffset);
  }
  const bool late = prng.below(1000000) < static_cast<uint32_t>(options.lateShare * 1000000);
  const uint32_t latePress = 1 + prng.below(kLatePressChoices);

  int64_t changedAt = options.leadMs;
  int count = kFullNitro;
  uint32_t presses = 0;
  int64_t lastPressAt = options.leadMs;
  while (changedAt < search.endMs) {
    ScriptEvent next;
    if (count == 0) {
      next = {changedAt + between(prng, kRestartAfterZeroMinMs, kRestartAfterZeroMaxMs),
              EventKind::Restart};
    } else {
      const bool restart = count < kFullNitro && prng.below(100) < kEarlyRestartPercent;
      next = {changedAt + between(prng, kUseGapMinMs, kUseGapMaxMs),
              restart ? EventKind::Restart : EventKind::Use};
    }
    const bool skip = prng.below(100) < kSkipPercent;
    // A change that came just before a key is seen after it.
    int64_t pressAt =
        std::max(changedAt, lastPressAt) + between(prng, kReactionMinMs, kReactionMaxMs);
    const int64_t lateBy = between(prng, kLateByMinMs, kLateByMaxMs);
    const bool thisLate = late && presses + 1 == latePress;
    // A late press comes late enough that a second use fits before it.
    if (thisLate) pressAt = std::max(pressAt, changedAt + kLateUseAfterChangeMs + lateBy);
    if (count > 0 && (!skip || thisLate) && pressAt < next.timeMs) {
      ++presses;
      search.presses.push_back({pressAt, static_cast<uint8_t>(count), thisLate});
      lastPressAt = pressAt;
      // The use that makes the report late comes just before the key, in
      // place of the next event.
      if (thisLate) next = {pressAt - lateBy, EventKind::Use};
    }
    search.events.push_back(next);
    count = next.kind == EventKind::Use ? count - 1 : kFullNitro;
    changedAt = next.timeMs;
  }
  return search;
}

}  // namespace replay
