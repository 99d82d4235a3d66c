#include "engine/readable_memory.h"

#include <algorithm>

std::vector<AddressRange> committedRanges(const GameSession& game, AddressRange range) {
  std::vector<AddressRange> ranges;
  auto keep = [&](uint32_t begin, uint32_t end) {
    if (!ranges.empty() && ranges.back().end == begin) {
      ranges.back().end = end;
    } else {
      ranges.push_back({begin, end});
    }
  };
  uint32_t address = range.begin;
  while (address < range.end) {
    const std::optional<MemoryRegion> region =
        game.memory().queryRegion(game.handle(), address);
    const uint64_t regionEnd = region ? uint64_t{region->base} + region->size : 0;
    // No answer, or one that does not hold the address: read the rest.
    if (!region || region->base > address || regionEnd <= address) {
      keep(address, range.end);
      break;
    }
    const uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(regionEnd, range.end));
    if (region->committed) keep(address, end);
    address = end;
  }
  return ranges;
}

size_t BlockReader::readSpan(uint32_t address, uint32_t end, const ReadableBytes& visit) {
  const size_t wanted = end - address;
  const size_t got = std::min(
      wanted, game_.memory().readBlock(game_.handle(), address, buffer_.data(), wanted));
  if (got > 0) visit(address, buffer_.data(), got);
  return got;
}

void BlockReader::read(AddressRange range, const ReadableBytes& visit) {
  if (!game_.isOpen()) return;
  uint32_t address = range.begin;
  while (address < range.end) {
    // Blocks end on page boundaries, so a retry below starts inside one page.
    const uint32_t blockEnd = std::min(range.end, pageStart(address + blockSize_));
    uint32_t next = address + static_cast<uint32_t>(readSpan(address, blockEnd, visit));
    // The block stopped short: go on page by page; a page that fails is skipped.
    while (next < blockEnd) {
      const uint32_t pageEnd = std::min(blockEnd, pageStart(next) + kPageSize);
      readSpan(next, pageEnd, visit);
      next = pageEnd;
    }
    address = blockEnd;
  }
}
