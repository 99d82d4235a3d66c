// The layout of the scanned window as the system last described it, kept in
// TrainerState from one pass or watch tick to the next, so that reading the
// candidates does not ask the system about every region each time (under
// Wine each question is a round trip through the wineserver).
//
// What changes the layout is the game's own VirtualAlloc, VirtualFree and
// VirtualProtect; the map learns of it in three ways:
//   - a first pass asks about the whole window again (new memory is then
//     seen at once, before a search starts from it);
//   - each tick of the watch, before a first press as after it, asks about
//     the next kRegionQueriesPerTick regions of the window, from where the
//     last tick stopped and round again at its end, so any change, new memory
//     among them, is seen within regions / kRegionQueriesPerTick ticks
//     (refreshSlice);
//   - a read that fails inside memory the map holds readable shows the map
//     is stale there: that stretch is asked about again at once (reask).
// A thread stack grows by moving its guard page into memory still only
// reserved, which the map never holds readable, so growth cannot make a
// read from the map touch a guard page. Only the game's own change of
// memory the map holds readable into a guard page can, and only until the
// map has been asked about that memory again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ScopedGameHandle;
struct ProcessRecord;

// The addresses begin up to, not including, end.
struct AddressRange {
  uint32_t begin = 0;
  uint32_t end = 0;
};

// A stretch of committed memory, and whether the system reports all of it
// readable (MemoryRegion::readable).
struct CommittedRange {
  AddressRange range;
  bool reportedReadable = false;
};

// Regions asked about on each watch tick, on top of its reads: under Wine
// each question costs about as much as a read, so 32 of them stay small
// against a tick's reads, while a window of 2,000 regions is asked about
// again within 63 ticks (16 s).
inline constexpr uint32_t kRegionQueriesPerTick = 32;

class RegionMap {
 public:
  // Whether the map describes window (page-aligned outward) of this game,
  // known by identifier and start time: a map of another window, of an
  // earlier game or of none is built again before it is used.
  bool describes(const ProcessRecord& game, AddressRange window) const;

  // Asks about every region of window (page-aligned outward) and keeps the
  // answers for game. Where the system cannot describe the memory, the
  // rest of the window is held as committed and not readable.
  void rebuild(const ScopedGameHandle& handle, const ProcessRecord& game, AddressRange window);
  // Asks about the next `queries` regions from where the last slice stopped,
  // round again from the window's start once past its end.
  void refreshSlice(const ScopedGameHandle& handle, uint32_t queries);
  // Asks about every region of range again (clipped to the window).
  void reask(const ScopedGameHandle& handle, AddressRange range);
  void forget() { *this = RegionMap{}; }

  // The parts of range held committed, ascending, adjacent parts of the same
  // readability merged (what committedRanges gives from the system).
  std::vector<CommittedRange> committedRanges(AddressRange range) const;
  // The parts of range held readable, ascending, appended to out; adjacent
  // ones merged, also with the last part already in out.
  void readableParts(AddressRange range, std::vector<AddressRange>& out) const;

  uint32_t regionCount() const { return static_cast<uint32_t>(regions_.size()); }
  AddressRange window() const { return window_; }

 private:
  enum class Access : uint8_t { Uncommitted, Unreadable, Readable };
  struct Region {
    uint32_t end = 0;  // it begins where the one before it ends, or at the window's start
    Access access = Access::Uncommitted;
  };

  // Asks from address on, until end or `queries` answers; returns the
  // regions found (adjacent ones of one access merged) and where it stopped.
  std::vector<Region> ask(const ScopedGameHandle& handle, uint32_t address, uint32_t end,
                          uint32_t queries, uint32_t& stoppedAt) const;
  // Replaces what the map holds for [begin, end) with fresh, which ends at end.
  void splice(uint32_t begin, uint32_t end, const std::vector<Region>& fresh);
  // Index of the first region that ends above address.
  size_t indexAt(uint32_t address) const;
  uint32_t beginOf(size_t index) const {
    return index == 0 ? window_.begin : regions_[index - 1].end;
  }

  int32_t pid_ = 0;
  uint64_t startTime_ = 0;
  bool built_ = false;
  AddressRange window_;
  // Ascending and adjacent, covering the whole window once built.
  std::vector<Region> regions_;
  uint32_t refreshAt_ = 0;
};
