#include "engine/scan.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "engine/byte_match.h"
#include "engine/readable_memory.h"
#include "engine/recent_past.h"
#include "engine/scan_search.h"
#include "engine/scoped_game_handle.h"

namespace {

// Candidate pages at most this far apart are read in one block: copying a
// few unneeded pages costs less than another read call.
constexpr uint32_t kMergeGap = 4 * kPageSize;

// Largest read of the narrowing and the watch: as large as the first pass's
// reads of memory held readable, so that a region costs one call here too.
// Their pages were all read by the first pass and are held readable, so a
// failure partway through, the case that makes long reads costly, is rare.
constexpr uint32_t kNarrowBlockSize = kLargestRead;

// Room made for the first pass's results before it starts, as a share of the
// bytes it reads: more than game data usually yields for one value, so the
// list is seldom copied while it grows. Room that stays unused is never
// touched and costs no memory.
constexpr uint32_t kBytesPerReservedCandidate = 8;

// The pages that hold candidates, grouped into reads of at most kNarrowBlockSize.
std::vector<AddressRange> candidatePageSpans(const CandidateList& candidates) {
  std::vector<AddressRange> spans;
  for (size_t i = 0; i < candidates.size();) {
    const uint32_t page = pageStart(static_cast<uint32_t>(candidates[i]));
    if (!spans.empty() && page - spans.back().end <= kMergeGap &&
        page + kPageSize - spans.back().begin <= kNarrowBlockSize) {
      spans.back().end = page + kPageSize;
    } else {
      spans.push_back({page, page + kPageSize});
    }
    i = firstAtOrAbove(candidates, i + 1, page + kPageSize);
  }
  return spans;
}

// What recordRead and keep make of one history and one value read.
struct RuleOutcome {
  CandidateHistory history;
  bool survives = false;
};

// The rules' outcome for a history and a value, remembered for the value's
// last history: most candidates of a sweep share their history with many
// others (a first pass gives all one, and a still byte's stays like that of
// every other still byte of its value), so most outcomes are found here, by
// one compare, instead of by the rules' branches, which follow the bytes
// read and so cannot be predicted. The rules are functions of the history
// and the value alone, so a remembered outcome is the one they would give.
template <class Keep>
class RuleOutcomes {
 public:
  explicit RuleOutcomes(const Keep& keep) : keep_(keep) {}

  const RuleOutcome& of(const CandidateHistory& history, uint8_t value) {
    Entry& entry = entries_[value];
    // Equal bytes are equal histories; unequal ones only cost a new outcome.
    if (!entry.filled || std::memcmp(&entry.history, &history, sizeof history) != 0) {
      entry.history = history;
      entry.outcome.history = history;
      entry.outcome.survives = recordRead(entry.outcome.history, value) && keep_(entry.outcome.history);
      entry.filled = true;
    }
    return entry.outcome;
  }

 private:
  struct Entry {
    CandidateHistory history;
    RuleOutcome outcome;
    bool filled = false;
  };
  const Keep& keep_;
  std::array<Entry, 256> entries_{};
};

AddressRange scannedRange(const TrainerState& state) {
  return {kFirstScannedAddress,
          kFirstScannedAddress + static_cast<uint32_t>(std::max(state.scanLength, 0))};
}

// The kept map of the game's layout, built first where it describes another
// game or window, or none.
RegionMap& keptRegionMap(TrainerState& state, const ScopedGameHandle& game) {
  if (!state.regionMap.describes(state.gameProcess, scannedRange(state))) {
    state.regionMap.rebuild(game, state.gameProcess, scannedRange(state));
  }
  return state.regionMap;
}

// How the sweep asks about the layout before its reads.
enum class MapRefresh { None, Slice };

// Reads every candidate once and keeps those whose read succeeded, whose
// history still fits a nitro count and that keep(history) takes; each
// survivor's history gains the value read. Only pages the kept map holds
// readable are read (a watch tick first asks about its slice of the window);
// a candidate on any other page is dropped. A read that fails there shows
// the map is stale: that stretch is asked about again, so no later read goes
// where it no longer may. False when the game cannot be opened: every
// candidate stays, and since any move may happen while nothing is read, its
// next read is held only to the range of a count.
template <class Keep>
bool sweepCandidates(TrainerState& state, GameMemory& memory, MapRefresh refresh, Keep keep) {
  ScopedGameHandle game(memory, state.gameProcess);
  if (!game.isOpen()) {
    forgetLastValue(state.sharedHistory);
    for (CandidateHistory& history : state.candidateHistory) forgetLastValue(history);
    return false;
  }
  CandidateList& candidates = state.candidates;
  std::vector<CandidateHistory>& history = state.candidateHistory;
  if (candidates.empty()) return true;
  if (history.size() != candidates.size()) history.assign(candidates.size(), state.sharedHistory);

  RuleOutcomes<Keep> outcomes(keep);
  // Survivors are moved down in place; they keep their order, and the slot
  // written never lies above the one read.
  size_t kept = 0;
  // Pieces arrive in ascending order, so one walk over the list suffices;
  // a candidate that no piece covers could not be read.
  size_t next = 0;
  const PieceVisitor sweep = [&](uint32_t address, const uint8_t* bytes, size_t size) {
    // Candidates below the piece could not be read and are dropped. The
    // loop runs over exactly the candidates the piece holds, so it tests
    // no end address and its values fit a 32-bit build's registers.
    const size_t from = firstAtOrAbove(candidates, next, address);
    const size_t to = firstAtOrAbove(candidates, from, address + static_cast<uint32_t>(size));
    const int32_t* in = candidates.data() + from;
    const int32_t* const stop = candidates.data() + to;
    const CandidateHistory* seen = history.data() + from;
    int32_t* out = candidates.data() + kept;
    CandidateHistory* outSeen = history.data() + kept;
    while (in != stop) {
      const int32_t candidate = *in++;
      const CandidateHistory& read = *seen++;
      const RuleOutcome& outcome = outcomes.of(read, bytes[static_cast<uint32_t>(candidate) - address]);
      *out = candidate;
      *outSeen = outcome.history;
      out += outcome.survives;
      outSeen += outcome.survives;
    }
    next = to;
    kept = static_cast<size_t>(out - candidates.data());
  };
  RegionMap& map = keptRegionMap(state, game);
  if (refresh == MapRefresh::Slice) map.refreshSlice(game, kRegionQueriesPerTick);
  std::vector<AddressRange> parts;
  for (const AddressRange& span : candidatePageSpans(candidates)) map.readableParts(span, parts);
  size_t largestRead = 0;
  for (const AddressRange& part : parts) {
    largestRead = std::max<size_t>(largestRead, std::min(part.end - part.begin, kNarrowBlockSize));
  }
  if (state.readBuffer.size() < largestRead) state.readBuffer.resize(largestRead);
  BlockReader reader(game, state.readBuffer);
  std::vector<AddressRange> stale;
  for (const AddressRange& part : parts) {
    if (!reader.readReportedReadable(part, sweep)) stale.push_back(part);
  }
  for (const AddressRange& part : stale) map.reask(game, part);
  state.candidateCount -= static_cast<int32_t>(candidates.size() - kept);
  candidates.resize(kept);
  history.resize(kept);
  return true;
}

// The scanned range's committed parts, and what reading them takes.
struct ScannedLayout {
  std::vector<CommittedRange> ranges;
  size_t bytes = 0;            // committed bytes, readable or not
  size_t largestRead = kBlockSize;
};

ScannedLayout scannedLayout(const RegionMap& map, AddressRange scanned) {
  ScannedLayout layout;
  layout.ranges = map.committedRanges(scanned);
  for (const CommittedRange& committed : layout.ranges) {
    const size_t size = committed.range.end - committed.range.begin;
    layout.bytes += size;
    if (committed.reportedReadable) {
      layout.largestRead = std::max(layout.largestRead, std::min<size_t>(size, kLargestRead));
    }
  }
  return layout;
}

// Reads every part of the scanned range reported readable, in ascending
// order, into the kept buffer; returns the parts whose read stopped short.
std::vector<AddressRange> readScanned(const ScopedGameHandle& game, const ScannedLayout& layout,
                                      std::vector<uint8_t>& buffer, const PieceVisitor& visit) {
  // Made once to its full size: grown read by read, it would be copied each time.
  if (buffer.size() < layout.largestRead) buffer.resize(layout.largestRead);
  BlockReader reader(game, buffer);
  std::vector<AddressRange> stoppedShort;
  // Memory not reported readable is left alone: on Windows its reads fail,
  // and a read that touches a guard page takes the guard off, which the game
  // may need (thread stacks grow through guard pages). Once memory reported
  // readable fails to read all the same, the reports of size are not trusted
  // for the rest of the pass: under Wine such memory was taken away behind
  // the system's back, and more of it may be, where each failed large read
  // costs milliseconds.
  bool trustReports = true;
  for (const CommittedRange& committed : layout.ranges) {
    if (!committed.reportedReadable) continue;
    if (trustReports) {
      trustReports = reader.readReportedReadable(committed.range, visit);
      if (!trustReports) stoppedShort.push_back(committed.range);
    } else {
      reader.read(committed.range, kBlockSize, visit);
    }
  }
  return stoppedShort;
}

// Of the finds appended to found from position `from` on, all in the piece
// read from address, keeps those the recent past allows for a report of n
// (RecentPast::keeps), in order.
void keepWhatTheRecentPastAllows(const RecentPast& past, uint32_t scannedBegin, uint32_t address,
                                 const uint8_t* read, uint8_t n, CandidateList& found,
                                 size_t from) {
  size_t kept = from;
  for (size_t i = from; i < found.size(); ++i) {
    const uint32_t at = static_cast<uint32_t>(found[i]);
    if (past.keeps(at - scannedBegin, read[at - address], n)) found[kept++] = found[i];
  }
  found.resize(kept);
}

}  // namespace

bool firstPass(TrainerState& state, GameMemory& memory, uint8_t n) {
  ScopedGameHandle game(memory, state.gameProcess);
  if (!game.isOpen()) return false;
  if (state.scanLength <= 0) return true;
  const AddressRange scanned = scannedRange(state);
  // Asked about afresh: memory the game committed since the map was last
  // asked may hold the nitro, and a search starts from what this pass sees.
  state.regionMap.rebuild(game, state.gameProcess, scanned);
  const ScannedLayout layout = scannedLayout(state.regionMap, scanned);
  const size_t before = state.candidates.size();
  state.candidates.reserve(before + layout.bytes / kBytesPerReservedCandidate);

  const RecentPast& past = state.recentPast;
  const PieceVisitor compare = [&](uint32_t address, const uint8_t* read, size_t size) {
    const size_t from = state.candidates.size();
    appendMatches(read, size, lowestFirstFind(n), n, address, state.candidates);
    keepWhatTheRecentPastAllows(past, scanned.begin, address, read, n, state.candidates, from);
  };
  readScanned(game, layout, state.readBuffer, compare);
  state.candidateCount += static_cast<int32_t>(state.candidates.size() - before);
  // One history stands for all finds (one each would cost the pass its
  // floor): the count read n, as reported. A find that read n - 1 is then
  // taken at its next read to have had a use since, the use a late report
  // implies, so that a later report of n - 1 fits it and one of n only
  // within a late report's reach of that read.
  state.readsSincePress = 0;
  state.candidateHistory.clear();
  state.sharedHistory = CandidateHistory{};
  recordRead(state.sharedHistory, n);
  // From here on the candidates' histories say what the watch saw; a pass
  // that found nothing leaves the next press a first pass, which still needs
  // the recent past.
  if (state.candidates.size() > before) state.recentPast.forget();
  return true;
}

bool recentPastPass(TrainerState& state, GameMemory& memory) {
  ScopedGameHandle game(memory, state.gameProcess);
  RecentPast& past = state.recentPast;
  if (!game.isOpen()) {
    // Any number of moves may come while nothing is read: start again.
    past.forget();
    return false;
  }
  if (state.scanLength <= 0) return true;
  const AddressRange scanned = scannedRange(state);
  RegionMap& map = keptRegionMap(state, game);
  map.refreshSlice(game, kRegionQueriesPerTick);
  past.beginRead(static_cast<size_t>(state.scanLength));
  const std::vector<AddressRange> stale =
      readScanned(game, scannedLayout(map, scanned), state.readBuffer,
                  [&](uint32_t address, const uint8_t* bytes, size_t size) {
                    past.recordPiece(address - scanned.begin, bytes, size);
                  });
  past.endRead();
  for (const AddressRange& range : stale) map.reask(game, range);
  return true;
}

bool narrowPass(TrainerState& state, GameMemory& memory, uint8_t n) {
  // A change seen at the last press's read, or before it, was there for the
  // player to see when he made that report: no late report reaches past it.
  const uint8_t lateReads = static_cast<uint8_t>(
      std::min<int32_t>(kLateReportReads, state.readsSincePress));
  if (!sweepCandidates(state, memory, MapRefresh::None, [n, lateReads](const CandidateHistory& read) {
        return fitsReport(read, n, lateReads);
      })) {
    return false;
  }
  state.readsSincePress = 0;
  return true;
}

bool watchPass(TrainerState& state, GameMemory& memory) {
  return sweepCandidates(state, memory, MapRefresh::Slice,
                         [](const CandidateHistory&) { return true; });
}
