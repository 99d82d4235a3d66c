// One simulated search: a nitro counter planted into the captured frames
// that follows a race script, and a player who reports it with the hotkeys.
//
// The script: 3 at the start, one use every 4-15 s, now and then a restart to
// 3 before the count runs out, and a restart 2-6 s after it reaches 0. The
// player presses 0.2-2 s after the count changed, skips some changes, never
// presses at 0, and reacts to a change that comes before his key instead. A
// late report: the count changed just before the key, 50-300 ms before it,
// and the player reports the count he saw; a search has at most one, at its
// first or second press, which then comes late enough after the change
// before it for a second use (at least a second after that change).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace replay {

enum class EventKind { Use, Restart };

struct ScriptEvent {
  int64_t timeMs = 0;
  EventKind kind = EventKind::Use;
};

struct Press {
  int64_t timeMs = 0;
  uint8_t reported = 0;
  bool late = false;
};

struct ScriptOptions {
  double lateShare = 0;  // share of the searches with one late report
  bool copy = false;     // a second byte that always equals the nitro
  // How long the tool has had the game before the race starts (the count 3,
  // nothing pressed): the script's times all come this much later.
  int64_t leadMs = 0;
};

struct Search {
  uint64_t seed = 0;
  uint64_t startUs = 0;  // the capture's time at the search's time 0
  uint32_t nitroOffset = 0;
  std::optional<uint32_t> copyOffset;
  std::vector<ScriptEvent> events;
  std::vector<Press> presses;
  int64_t endMs = 0;  // when the script ends: its lead and kScriptMs
};

inline constexpr uint8_t kFullNitro = 3;
// How long the script runs, and how long a lock is watched after it engaged.
inline constexpr int64_t kScriptMs = 150000;
inline constexpr int64_t kHoldMs = 30000;

// The search for a seed, over a window of windowSize bytes captured for
// captureUs; the same seed and options give the same search (with no lead,
// the same as before leads were known).
Search makeSearch(uint64_t seed, const ScriptOptions& options, uint32_t windowSize,
                  uint64_t captureUs);

}  // namespace replay
