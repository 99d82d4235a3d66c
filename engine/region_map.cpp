#include "engine/region_map.h"

#include <algorithm>

#include "engine/scoped_game_handle.h"

namespace {

constexpr uint32_t kMapPage = 0x1000;

AddressRange pageAligned(AddressRange range) {
  const uint32_t end = range.end % kMapPage == 0
                           ? range.end
                           : static_cast<uint32_t>(std::min<uint64_t>(
                                 uint64_t{range.end} - range.end % kMapPage + kMapPage, UINT32_MAX));
  return {range.begin - range.begin % kMapPage, end};
}

}  // namespace

bool RegionMap::describes(const ProcessRecord& game, AddressRange window) const {
  const AddressRange aligned = pageAligned(window);
  return built_ && pid_ == game.pid && startTime_ == game.startTime &&
         window_.begin == aligned.begin && window_.end == aligned.end;
}

std::vector<RegionMap::Region> RegionMap::ask(const ScopedGameHandle& handle, uint32_t address,
                                              uint32_t end, uint32_t queries,
                                              uint32_t& stoppedAt) const {
  std::vector<Region> found;
  const auto keep = [&found](uint32_t regionEnd, Access access) {
    if (!found.empty() && found.back().access == access) {
      found.back().end = regionEnd;
    } else {
      found.push_back({regionEnd, access});
    }
  };
  for (uint32_t asked = 0; address < end && asked < queries; ++asked) {
    const std::optional<MemoryRegion> region =
        handle.memory().queryRegion(handle.handle(), address);
    const uint64_t regionEnd = region ? uint64_t{region->base} + region->size : 0;
    // No answer, or one that does not hold the address: the system cannot
    // describe what follows. Held not readable up to where the map's own
    // region ends (all of it when the map has none yet), and no further
    // question asked.
    if (!region || region->base > address || regionEnd <= address) {
      const size_t index = indexAt(address);
      const uint32_t unknownEnd =
          built_ && index < regions_.size() ? std::min(regions_[index].end, end) : end;
      keep(unknownEnd, Access::Unreadable);
      address = unknownEnd;
      break;
    }
    const uint32_t stop = static_cast<uint32_t>(std::min<uint64_t>(regionEnd, end));
    keep(stop, !region->committed ? Access::Uncommitted
               : region->readable ? Access::Readable
                                  : Access::Unreadable);
    address = stop;
  }
  stoppedAt = address;
  return found;
}

size_t RegionMap::indexAt(uint32_t address) const {
  return static_cast<size_t>(
      std::upper_bound(regions_.begin(), regions_.end(), address,
                       [](uint32_t a, const Region& region) { return a < region.end; }) -
      regions_.begin());
}

void RegionMap::splice(uint32_t begin, uint32_t end, const std::vector<Region>& fresh) {
  if (begin >= end) return;
  std::vector<Region> merged;
  merged.reserve(regions_.size() + fresh.size() + 2);
  const auto keep = [&merged](Region region) {
    if (!merged.empty() && merged.back().access == region.access) {
      merged.back().end = region.end;
    } else {
      merged.push_back(region);
    }
  };
  const size_t first = indexAt(begin);
  for (size_t i = 0; i < first; ++i) keep(regions_[i]);
  if (first < regions_.size() && beginOf(first) < begin) keep({begin, regions_[first].access});
  for (const Region& region : fresh) keep(region);
  for (size_t i = indexAt(end - 1); i < regions_.size(); ++i) {
    if (regions_[i].end > end) keep(regions_[i]);
  }
  regions_ = std::move(merged);
}

void RegionMap::rebuild(const ScopedGameHandle& handle, const ProcessRecord& game,
                        AddressRange window) {
  forget();
  window_ = pageAligned(window);
  pid_ = game.pid;
  startTime_ = game.startTime;
  refreshAt_ = window_.begin;
  uint32_t stoppedAt = window_.begin;
  regions_ = ask(handle, window_.begin, window_.end, UINT32_MAX, stoppedAt);
  built_ = true;
}

void RegionMap::refreshSlice(const ScopedGameHandle& handle, uint32_t queries) {
  if (!built_ || window_.begin >= window_.end) return;
  if (refreshAt_ < window_.begin || refreshAt_ >= window_.end) refreshAt_ = window_.begin;
  uint32_t stoppedAt = refreshAt_;
  const std::vector<Region> fresh = ask(handle, refreshAt_, window_.end, queries, stoppedAt);
  splice(refreshAt_, stoppedAt, fresh);
  refreshAt_ = stoppedAt;
}

void RegionMap::reask(const ScopedGameHandle& handle, AddressRange range) {
  if (!built_) return;
  const uint32_t begin = std::max(range.begin - range.begin % kMapPage, window_.begin);
  const uint32_t end = std::min(pageAligned(range).end, window_.end);
  if (begin >= end) return;
  uint32_t stoppedAt = begin;
  const std::vector<Region> fresh = ask(handle, begin, end, UINT32_MAX, stoppedAt);
  splice(begin, stoppedAt, fresh);
}

std::vector<CommittedRange> RegionMap::committedRanges(AddressRange range) const {
  std::vector<CommittedRange> ranges;
  for (size_t i = indexAt(range.begin); i < regions_.size(); ++i) {
    const uint32_t begin = std::max(beginOf(i), range.begin);
    if (begin >= range.end) break;
    if (regions_[i].access == Access::Uncommitted) continue;
    const uint32_t end = std::min(regions_[i].end, range.end);
    const bool readable = regions_[i].access == Access::Readable;
    if (!ranges.empty() && ranges.back().range.end == begin &&
        ranges.back().reportedReadable == readable) {
      ranges.back().range.end = end;
    } else {
      ranges.push_back({{begin, end}, readable});
    }
  }
  return ranges;
}

void RegionMap::readableParts(AddressRange range, std::vector<AddressRange>& out) const {
  for (size_t i = indexAt(range.begin); i < regions_.size(); ++i) {
    const uint32_t begin = std::max(beginOf(i), range.begin);
    if (begin >= range.end) break;
    if (regions_[i].access != Access::Readable) continue;
    const uint32_t end = std::min(regions_[i].end, range.end);
    if (!out.empty() && out.back().end == begin) {
      out.back().end = end;
    } else {
      out.push_back({begin, end});
    }
  }
}
