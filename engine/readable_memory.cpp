#include "engine/readable_memory.h"

#include <algorithm>

std::vector<CommittedRange> committedRanges(const ScopedGameHandle& game, AddressRange range) {
  std::vector<CommittedRange> ranges;
  auto keep = [&](uint32_t begin, uint32_t end, bool readable) {
    if (!ranges.empty() && ranges.back().range.end == begin &&
        ranges.back().reportedReadable == readable) {
      ranges.back().range.end = end;
    } else {
      ranges.push_back({{begin, end}, readable});
    }
  };
  uint32_t address = range.begin;
  while (address < range.end) {
    const std::optional<MemoryRegion> region =
        game.memory().queryRegion(game.handle(), address);
    const uint64_t regionEnd = region ? uint64_t{region->base} + region->size : 0;
    // No answer, or one that does not hold the address: read the rest.
    if (!region || region->base > address || regionEnd <= address) {
      keep(address, range.end, false);
      break;
    }
    const uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(regionEnd, range.end));
    if (region->committed) keep(address, end, region->readable);
    address = end;
  }
  return ranges;
}

std::optional<MemoryRegion> ReadableRegions::regionAt(uint32_t address) {
  const auto holds = [address](const MemoryRegion& region) {
    return region.base <= address && address - region.base < region.size;
  };
  if (last_ && holds(*last_)) return last_;
  last_ = game_.memory().queryRegion(game_.handle(), address);
  if (last_ && !holds(*last_)) last_.reset();
  return last_;
}

void ReadableRegions::readableParts(AddressRange range, std::vector<AddressRange>& out) {
  uint32_t address = range.begin;
  while (address < range.end) {
    const std::optional<MemoryRegion> region = regionAt(address);
    if (!region) return;
    const uint32_t end =
        static_cast<uint32_t>(std::min<uint64_t>(uint64_t{region->base} + region->size, range.end));
    if (region->readable) {
      if (!out.empty() && out.back().end == address) {
        out.back().end = end;
      } else {
        out.push_back({address, end});
      }
    }
    address = end;
  }
}

bool ReadableRegions::isReadable(uint32_t address) {
  const std::optional<MemoryRegion> region = regionAt(address);
  return region && region->readable;
}

BlockReader::BlockReader(const ScopedGameHandle& game, size_t bufferSize)
    : game_(game), ownBuffer_(bufferSize), buffer_(ownBuffer_) {}

BlockReader::BlockReader(const ScopedGameHandle& game, std::vector<uint8_t>& keptBuffer)
    : game_(game), buffer_(keptBuffer) {}

size_t BlockReader::readSpan(uint32_t address, uint32_t end, const PieceVisitor& visit) {
  const size_t wanted = end - address;
  if (wanted > buffer_.size()) buffer_.resize(wanted);
  const size_t got =
      std::min(wanted, game_.memory().readBlock(game_.handle(), address, buffer_.data(), wanted));
  if (got > 0) visit(address, buffer_.data(), got);
  return got;
}

void BlockReader::read(AddressRange range, uint32_t blockSize, const PieceVisitor& visit) {
  if (!game_.isOpen()) return;
  uint32_t address = range.begin;
  while (address < range.end) {
    // Blocks end on page boundaries, so a retry below starts inside one page.
    const uint32_t blockEnd = std::min(range.end, pageStart(address + blockSize));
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

bool BlockReader::readReportedReadable(AddressRange range, const PieceVisitor& visit) {
  if (!game_.isOpen()) return false;
  bool whole = true;
  uint32_t address = range.begin;
  while (address < range.end) {
    const uint32_t blockEnd = std::min(range.end, pageStart(address + kLargestRead));
    const uint32_t next = address + static_cast<uint32_t>(readSpan(address, blockEnd, visit));
    if (next < blockEnd) {
      read({next, blockEnd}, kBlockSize, visit);
      whole = false;
    }
    address = blockEnd;
  }
  return whole;
}
