// One search replayed: the player's presses, the script's changes of the
// count and the ticks of the running timers, in time order on one simulated
// clock, through the engine's own handlers. It ends when a press engages the
// lock and the lock has then been watched for kHoldMs, or when the player
// has made kMaxPresses presses or the script ends without a lock.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "bench/replay/capture_memory.h"
#include "bench/replay/frame_cursor.h"
#include "bench/replay/race_script.h"
#include "bench/replay/sim_ui.h"

namespace replay {

inline constexpr size_t kMaxPresses = 20;

enum class Outcome {
  Right,  // the lock holds the nitro (and its copy, if it holds two)
  Wrong,  // the lock holds a byte that is neither
  Never,  // no press engaged the lock
};

struct SearchResult {
  Outcome outcome = Outcome::Never;
  int presses = 0;              // up to and with the one that locked
  std::vector<int32_t> counts;  // candidates after each press
  size_t lockedAddresses = 0;
  bool lateBeforeLock = false;  // a late report was among the presses
  int latePress = 0;            // which press was late (from 1), 0: none
  int nitroDroppedAt = 0;       // the first press after which the nitro was no candidate, 0: none
  bool stoppedInHold = false;   // the lock stopped within kHoldMs of engaging
  // A right lock that no longer held the nitro within kHoldMs of engaging:
  // its timer stopped, or the nitro's address stopped while a copy went on.
  bool rightLostInHold = false;
  MemoryCosts costs{};
  std::array<int64_t, kTimerSlots> timerRunningMs{};
  int64_t searchMs = 0;         // from the first press to the lock or the end
};

SearchResult runSearch(const Frames& frames, FrameCursor& cursor, const Search& search);

}  // namespace replay
