#include "bench/replay/figures.h"

#include <algorithm>

namespace replay {

namespace {

constexpr int kCountedPresses = 4;  // candidates are shown after the first presses

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5)];
}

double share(size_t part, size_t whole) { return whole == 0 ? 0 : 100.0 * part / whole; }

}  // namespace

void addFigures(KeyLines& lines, const std::string& name, const std::vector<SearchResult>& results) {
  const std::string p = name + ".";
  size_t right = 0, wrong = 0, never = 0, byTwo = 0, late = 0, wrongLate = 0, wrongHeld = 0,
         rightStopped = 0, rightLost = 0, copies = 0, neverDropped = 0;
  // Wrong locks by the press that was late, and by whether the nitro had
  // been dropped before the lock.
  std::array<size_t, 4> wrongByLatePress{};
  size_t wrongNitroDropped = 0, droppedAtLate = 0;
  std::vector<double> presses;
  std::vector<std::vector<double>> counts(kCountedPresses);
  for (const SearchResult& r : results) {
    late += r.lateBeforeLock;
    for (int k = 0; k < kCountedPresses && k < static_cast<int>(r.counts.size()); ++k) {
      counts[k].push_back(r.counts[k]);
    }
    if (r.outcome == Outcome::Never) {
      ++never;
      neverDropped += r.nitroDroppedAt != 0;
      continue;
    }
    presses.push_back(r.presses);
    byTwo += r.presses <= 2;
    copies += r.lockedAddresses > 1;
    if (r.outcome == Outcome::Right) {
      ++right;
      rightStopped += r.stoppedInHold;
      rightLost += r.rightLostInHold;
    } else {
      ++wrong;
      wrongLate += r.lateBeforeLock;
      wrongHeld += !r.stoppedInHold;
      ++wrongByLatePress[std::min(r.latePress, 3)];
      wrongNitroDropped += r.nitroDroppedAt != 0;
      droppedAtLate += r.nitroDroppedAt != 0 && r.nitroDroppedAt == r.latePress;
    }
  }
  const size_t n = results.size();
  lines.add(p + "searches", "searches replayed", n);
  // No lock, no presses to lock: "none" rather than a figure.
  auto pressFigure = [&](const char* key, const char* meaning, double at) {
    if (presses.empty()) {
      lines.add(p + key, meaning, "none");
    } else {
      lines.add(p + key, meaning, percentile(presses, at));
    }
  };
  pressFigure("presses_median", "presses up to and with the one that locked, median over the locked searches", 0.5);
  pressFigure("presses_p90", "the same, 90th percentile", 0.9);
  pressFigure("presses_max", "the same, most", 1.0);
  lines.add(p + "locked_by_2_percent", "searches locked after at most two presses, % of all", share(byTwo, n), 1);
  lines.add(p + "right", "searches whose lock holds the nitro (with its copy, if any) and nothing else", right);
  lines.add(p + "wrong", "searches whose lock holds another byte", wrong);
  lines.add(p + "never", "searches not locked within the script or " + std::to_string(kMaxPresses) + " presses", never);
  lines.add(p + "wrong_percent", "wrong, % of all searches", share(wrong, n), 2);
  lines.add(p + "never_percent", "never, % of all searches", share(never, n), 2);
  lines.add(p + "never_nitro_dropped", "of the searches never locked, those in which a press dropped the nitro", neverDropped);
  lines.add(p + "late_searches", "searches with a late report before the lock (or the end)", late);
  lines.add(p + "wrong_with_late", "wrong locks in searches with a late report", wrongLate);
  for (int k = 1; k <= 3; ++k) {
    lines.add(p + "wrong_late_press_" + std::to_string(k), "wrong locks whose search's late report was press " + std::to_string(k), wrongByLatePress[k]);
  }
  lines.add(p + "wrong_nitro_dropped", "wrong locks whose search had dropped the nitro before the lock", wrongNitroDropped);
  lines.add(p + "wrong_dropped_at_late", "of those, dropped by the late press itself", droppedAtLate);
  lines.add(p + "wrong_held", "wrong locks still writing " + std::to_string(kHoldMs / 1000) + " s after they engaged", wrongHeld);
  lines.add(p + "right_stopped", "right locks that stopped within " + std::to_string(kHoldMs / 1000) + " s of engaging", rightStopped);
  lines.add(p + "right_lost", "right locks that no longer held the nitro within " + std::to_string(kHoldMs / 1000) +
                                " s of engaging: stopped, or the nitro let go while a copy was held", rightLost);
  lines.add(p + "no_right_lock_lost", "whether every right lock held the nitro for " + std::to_string(kHoldMs / 1000) +
                                        " s of game time", rightLost == 0 ? "yes" : "no");
  lines.add(p + "locked_several", "locks that hold more than one address", copies);
  for (int k = 0; k < kCountedPresses; ++k) {
    const std::string key = p + "candidates_after_" + std::to_string(k + 1);
    lines.add(key + "_median", "candidates left after press " + std::to_string(k + 1) + ", median over the searches that made it", percentile(counts[k], 0.5));
    lines.add(key + "_p90", "the same, 90th percentile", percentile(counts[k], 0.9));
  }

  // What the engine asked of the game, by handler.
  MemoryCost passes{};
  int64_t pressCount = 0;
  std::array<MemoryCost, kCostSlots> timers{};
  std::array<int64_t, kTimerSlots> runningMs{};
  for (const SearchResult& r : results) {
    pressCount += static_cast<int64_t>(r.counts.size());
    const MemoryCost& c = r.costs[0];
    passes.reads += c.reads, passes.bytes += c.bytes, passes.queries += c.queries;
    for (size_t slot = 1; slot < kCostSlots && slot < kTimerSlots; ++slot) {
      timers[slot].reads += r.costs[slot].reads;
      timers[slot].bytes += r.costs[slot].bytes;
      timers[slot].writes += r.costs[slot].writes;
      timers[slot].opens += r.costs[slot].opens;
      runningMs[slot] += r.timerRunningMs[slot];
    }
  }
  const double presses1 = static_cast<double>(std::max<int64_t>(pressCount, 1));
  lines.add(p + "pass_reads_per_press", "read calls of a hotkey pass, mean", passes.reads / presses1, 1);
  lines.add(p + "pass_kbytes_per_press", "KiB a hotkey pass asks to read, mean", passes.bytes / presses1 / 1024, 1);
  lines.add(p + "pass_queries_per_press", "queryRegion calls of a hotkey pass, mean", passes.queries / presses1, 1);
  for (size_t slot = 1; slot < kTimerSlots; ++slot) {
    if (runningMs[slot] == 0) continue;
    const std::string t = p + "timer" + std::to_string(slot) + "_";
    const double seconds = runningMs[slot] / 1000.0;
    lines.add(t + "running_s", "seconds timer " + std::to_string(slot) + " ran, mean per search", seconds / n, 1);
    lines.add(t + "opens_per_s", "its ticks' opens of the game per second it ran", timers[slot].opens / seconds, 2);
    lines.add(t + "reads_per_s", "its ticks' read calls per second it ran", timers[slot].reads / seconds, 2);
    lines.add(t + "bytes_per_s", "bytes its ticks asked to read per second it ran", timers[slot].bytes / seconds, 1);
    lines.add(t + "writes_per_s", "its ticks' writes per second it ran", timers[slot].writes / seconds, 2);
    // A tick that had nothing to do opened nothing: per open is per working tick.
    const double opens = static_cast<double>(std::max<int64_t>(timers[slot].opens, 1));
    lines.add(t + "reads_per_open", "read calls of a tick that opened the game, mean", timers[slot].reads / opens, 1);
    lines.add(t + "kbytes_per_open", "KiB a tick that opened the game asked to read, mean", timers[slot].bytes / opens / 1024, 1);
  }
}

}  // namespace replay
