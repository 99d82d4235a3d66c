#include "tests/unit/fake_game_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Where the fake's address space ends; everything beyond is free.
constexpr uint32_t kAddressSpacePages = 0x80000000u / kFakePageSize;

const uint8_t kZeroPage[kFakePageSize] = {};
const uint8_t kPoison[] = {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3};

bool holdsBytes(PageKind kind) {
  return kind == PageKind::NoAccess || kind == PageKind::Guard || kind == PageKind::Readable;
}

bool isForbidden(PageKind kind) { return kind == PageKind::NoAccess || kind == PageKind::Guard; }

// How queryRegion describes a page: unbacked pages pass for readable ones.
PageKind reportedKind(PageKind kind) { return kind == PageKind::Unbacked ? PageKind::Readable : kind; }

bool isCommitted(PageKind kind) { return holdsBytes(reportedKind(kind)); }

}  // namespace

void FakeGameMemory::setPages(uint32_t firstAddress, uint32_t pageCount, PageKind kind) {
  if (firstAddress % kFakePageSize != 0) {
    ADD_FAILURE() << "setPages needs a page-aligned address, got 0x" << std::hex << firstAddress;
    return;
  }
  cachedPage_ = UINT32_MAX;
  const uint32_t first = firstAddress / kFakePageSize;
  for (uint32_t index = first; index < first + pageCount; ++index) {
    if (kind == PageKind::Free) {
      pages_.erase(index);
      continue;
    }
    Page& page = pages_[index];
    page.kind = kind;
    if (!holdsBytes(kind)) {
      page.bytes.clear();
    } else if (page.bytes.empty()) {
      page.bytes.assign(kFakePageSize, 0);
    }
  }
}

void FakeGameMemory::setByte(uint32_t address, uint8_t value) {
  const auto page = pages_.find(address / kFakePageSize);
  if (page == pages_.end() || page->second.bytes.empty()) {
    ADD_FAILURE() << "setByte at 0x" << std::hex << address << ": the page holds no bytes";
    return;
  }
  page->second.bytes[address % kFakePageSize] = value;
}

void FakeGameMemory::fillBytes(uint32_t address, uint32_t count, uint8_t value) {
  for (uint32_t i = 0; i < count; ++i) setByte(address + i, value);
}

std::optional<uint8_t> FakeGameMemory::storedByte(uint32_t address) const {
  const auto page = pages_.find(address / kFakePageSize);
  if (page == pages_.end() || page->second.bytes.empty()) return std::nullopt;
  return page->second.bytes[address % kFakePageSize];
}

PageKind FakeGameMemory::pageKind(uint32_t address) const {
  const auto page = pages_.find(address / kFakePageSize);
  return page == pages_.end() ? PageKind::Free : page->second.kind;
}

const uint8_t* FakeGameMemory::readableBytes(uint32_t pageIndex) const {
  const auto found = pages_.find(pageIndex);
  if (found == pages_.end()) return nullptr;
  const Page& page = found->second;
  const bool wine = rules_ == ReadRules::Wine;
  switch (page.kind) {
    case PageKind::Readable:
      return page.bytes.data();
    case PageKind::NoAccess:
    case PageKind::Guard:
      return wine ? page.bytes.data() : nullptr;
    case PageKind::Reserved:
      return wine ? kZeroPage : nullptr;
    case PageKind::Free:
    case PageKind::Unbacked:
      break;
  }
  return nullptr;
}

bool FakeGameMemory::touch(uint32_t readAddress, uint32_t pageIndex) {
  const auto found = pages_.find(pageIndex);
  if (found == pages_.end() || !isForbidden(found->second.kind)) return false;
  touchedPages.push_back({readAddress, pageIndex * kFakePageSize, found->second.kind});
  return true;
}

std::optional<uint8_t> FakeGameMemory::readByteUncached(GameHandle handle, uint32_t address) {
  cachedPage_ = UINT32_MAX;
  if (!isOpen(handle)) {
    ++badHandleUses_;
    return std::nullopt;
  }
  const uint32_t index = address / kFakePageSize;
  if (touch(address, index)) {
    // Not cached, so that every read of the page is seen.
    const uint8_t* bytes = readableBytes(index);
    if (rules_ == ReadRules::Windows && pages_[index].kind == PageKind::Guard) {
      pages_[index].kind = PageKind::Readable;
    }
    if (bytes == nullptr) return std::nullopt;
    return bytes[address % kFakePageSize];
  }
  cachedPage_ = index;
  cachedBytes_ = readableBytes(cachedPage_);
  if (cachedBytes_ == nullptr) return std::nullopt;
  return cachedBytes_[address % kFakePageSize];
}

GameHandle FakeGameMemory::openGame(const ProcessRecord& game) {
  ++calls.opens;
  openedWith.push_back(game);
  if (failOpens_) return nullptr;
  ++openHandles_;
  return handle_;
}

void FakeGameMemory::closeGame(GameHandle handle) {
  ++calls.closes;
  if (handle == nullptr) return;
  if (isOpen(handle)) {
    --openHandles_;
    cachedPage_ = UINT32_MAX;
  } else {
    ++badHandleUses_;
  }
}

bool FakeGameMemory::writeByte(GameHandle handle, int32_t address, uint8_t value) {
  ++calls.writes;
  writes.push_back({address, value});
  if (!isOpen(handle)) {
    ++badHandleUses_;
    return false;
  }
  if (failWrites_) return false;
  // A write lands where a read would succeed and the page holds bytes.
  const uint32_t at = static_cast<uint32_t>(address);
  const auto page = pages_.find(at / kFakePageSize);
  if (page == pages_.end() || page->second.bytes.empty()) return false;
  if (readableBytes(page->first) == nullptr) return false;
  page->second.bytes[at % kFakePageSize] = value;
  return true;
}

size_t FakeGameMemory::readBlock(GameHandle handle, uint32_t address, uint8_t* out, size_t size) {
  ++calls.readBlock;
  blockReads.emplace_back(address, static_cast<uint32_t>(size));
  size_t copied = 0;
  if (!isOpen(handle)) {
    ++badHandleUses_;
  } else {
    // Every page the read asks for is reached, whatever it copies.
    if (size > 0) {
      const uint32_t lastPage = (address + static_cast<uint32_t>(size) - 1) / kFakePageSize;
      for (uint32_t index = address / kFakePageSize; index <= lastPage; ++index) {
        touch(address, index);
      }
    }
    while (copied < size) {
      const uint32_t at = address + static_cast<uint32_t>(copied);
      const uint8_t* bytes = readableBytes(at / kFakePageSize);
      if (bytes == nullptr) break;
      const size_t offset = at % kFakePageSize;
      const size_t chunk = std::min(size - copied, kFakePageSize - offset);
      std::memcpy(out + copied, bytes + offset, chunk);
      copied += chunk;
    }
    if (copied < size && rules_ == ReadRules::Wine) copied = 0;
    if (rules_ == ReadRules::Windows && size > 0) {
      // The read stopped at the first page it could not copy; a guard page
      // there has lost its guard.
      const uint32_t stoppedAt = (address + static_cast<uint32_t>(copied)) / kFakePageSize;
      const auto page = pages_.find(stoppedAt);
      if (copied < size && page != pages_.end() && page->second.kind == PageKind::Guard) {
        page->second.kind = PageKind::Readable;
        cachedPage_ = UINT32_MAX;
      }
    }
    const bool spansPages = size > 0 && address / kFakePageSize !=
                                            (address + static_cast<uint32_t>(size) - 1) / kFakePageSize;
    if (spansPages) {
      const auto stop = stops_.upper_bound(address);
      if (stop != stops_.end() && *stop < address + copied) copied = *stop - address;
    }
  }
  // What was not copied is garbage that looks like nitro counts, so a reader
  // that trusts it finds false matches.
  for (size_t i = copied; i < size; i += sizeof kPoison) {
    std::memcpy(out + i, kPoison, std::min(sizeof kPoison, size - i));
  }
  return copied;
}

std::optional<MemoryRegion> FakeGameMemory::queryRegion(GameHandle handle, uint32_t address) {
  ++calls.queryRegion;
  if (!isOpen(handle)) {
    ++badHandleUses_;
    return std::nullopt;
  }
  if (failQueries_) return std::nullopt;
  const uint32_t index = address / kFakePageSize;
  if (index >= kAddressSpacePages) return std::nullopt;

  // Like VirtualQueryEx: the run of neighbouring pages in the same state.
  uint32_t first = index;
  uint32_t last = index;
  PageKind kind = PageKind::Free;
  const auto found = pages_.find(index);
  if (found == pages_.end()) {
    const auto next = pages_.lower_bound(index);
    last = (next == pages_.end() ? kAddressSpacePages : next->first) - 1;
    first = next == pages_.begin() ? 0 : std::prev(next)->first + 1;
  } else {
    kind = reportedKind(found->second.kind);
    for (auto at = found; at != pages_.begin();) {
      const auto before = std::prev(at);
      if (before->first + 1 != first || reportedKind(before->second.kind) != kind) break;
      first = before->first;
      at = before;
    }
    for (auto after = std::next(found); after != pages_.end() && after->first == last + 1 &&
                                        reportedKind(after->second.kind) == kind;
         ++after) {
      last = after->first;
    }
  }
  return MemoryRegion{first * kFakePageSize, (last - first + 1) * kFakePageSize, isCommitted(kind),
                      kind == PageKind::Readable};
}
