#include "bench/replay/search_run.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "bench/replay/engine_handlers.h"

namespace replay {

namespace {

constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

Outcome judge(const CandidateList& locked, const CaptureMemory& memory) {
  const uint32_t nitro = memory.nitroAddress();
  const std::optional<uint32_t> copy = memory.copyAddress();
  bool holdsNitro = false;
  for (const int32_t address : locked) {
    const uint32_t at = static_cast<uint32_t>(address);
    if (at == nitro) {
      holdsNitro = true;
    } else if (!copy || at != *copy) {
      return Outcome::Wrong;
    }
  }
  return holdsNitro ? Outcome::Right : Outcome::Wrong;
}

bool holdsNitro(const SimUi& ui, const TrainerState& state, const CaptureMemory& memory) {
  const int32_t nitro = static_cast<int32_t>(memory.nitroAddress());
  return ui.period(Timer::Lock) > 0 &&
         std::find(state.candidates.begin(), state.candidates.end(), nitro) != state.candidates.end();
}

}  // namespace

SearchResult runSearch(const Frames& frames, FrameCursor& cursor, const Search& search) {
  int64_t now = 0;
  CaptureMemory memory(frames, cursor, search.startUs, search.nitroOffset, search.copyOffset);
  SimUi ui(now);
  TrainerState state;
  startState(state, ui);
  SearchResult result;

  size_t nextPress = 0, nextEvent = 0;
  std::optional<int64_t> lockedAt;
  for (;;) {
    const bool pressing = !lockedAt && nextPress < search.presses.size() && nextPress < kMaxPresses;
    if (!lockedAt && !pressing) break;
    const int64_t pressAt = pressing ? search.presses[nextPress].timeMs : kNever;
    const int64_t eventAt = nextEvent < search.events.size() ? search.events[nextEvent].timeMs : kNever;
    size_t timer = 0;
    int64_t timerAt = kNever;
    for (size_t slot = 1; slot < kTimerSlots; ++slot) {
      if (ui.period(slot) > 0 && runsTimer(slot) && ui.dueMs(slot) < timerAt) {
        timer = slot;
        timerAt = ui.dueMs(slot);
      }
    }
    const int64_t at = std::min({pressAt, eventAt, timerAt});
    const int64_t endAt = lockedAt ? *lockedAt + kHoldMs : search.endMs + kHoldMs;
    if (at > endAt) break;
    now = at;
    memory.setNow(now);
    // At one moment the game moves first, then the timers, then the key.
    if (eventAt == at) {
      if (search.events[nextEvent++].kind == EventKind::Use) {
        memory.useNitro();
      } else {
        memory.restartNitro();
      }
    } else if (timerAt == at) {
      memory.chargeTo(timer);
      ui.ticked(timer);
      tickTimer(state, ui, memory, timer, now);
      if (lockedAt && ui.period(Timer::Lock) == 0) result.stoppedInHold = true;
    } else {
      const Press& press = search.presses[nextPress++];
      memory.chargeTo(0);
      pressHotkey(state, ui, memory, hotkeyIdFor(press.reported));
      result.counts.push_back(state.candidateCount);
      result.presses = static_cast<int>(nextPress);
      result.lateBeforeLock = result.lateBeforeLock || press.late;
      if (press.late) result.latePress = result.presses;
      const bool nitroKept = std::binary_search(state.candidates.begin(), state.candidates.end(),
                                                static_cast<int32_t>(memory.nitroAddress()));
      if (!nitroKept && result.nitroDroppedAt == 0) result.nitroDroppedAt = result.presses;
      result.searchMs = now - search.presses.front().timeMs;
      // Before the first lock the lock timer never runs: a press that
      // leaves it running has engaged the lock.
      if (ui.period(Timer::Lock) > 0) {
        lockedAt = now;
        result.lockedAddresses = state.candidates.size();
        result.outcome = judge(state.candidates, memory);
      }
    }
    if (lockedAt && result.outcome == Outcome::Right && !holdsNitro(ui, state, memory)) {
      result.rightLostInHold = true;
    }
  }
  result.costs = memory.costs();
  for (size_t slot = 0; slot < kTimerSlots; ++slot) result.timerRunningMs[slot] = ui.runningMs(slot);
  return result;
}

}  // namespace replay
