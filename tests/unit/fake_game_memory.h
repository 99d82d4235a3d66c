// An in-memory game process for the engine's tests: a sparse map of 4 KiB
// pages, each free, reserved, committed without access, a guard page,
// readable, or unbacked.
//
// Two rule sets decide what a read of a page gives, as the two systems do:
//   page kind    Windows                         Wine
//   free         fails                           fails (nothing mapped behind it)
//   reserved     fails                           zeros
//   no access    fails                           its real bytes
//   guard        fails, and the guard comes off  its real bytes, guard kept
//   readable     its bytes                       its bytes
//   unbacked     fails                           fails
// Since Wine forgives reads of no-access and guard pages, every read asked
// for is checked here: touchedPages lists each one that reached such a page.
// An unbacked page is reported committed and readable, as its neighbours
// are, yet nothing backs it: what Wine gives for memory unmapped behind its
// back, and what either system gives when the game takes a page away between
// the query and the read.
// A block read that reaches an unreadable page copies the readable part in
// front of it under Windows and fails whole under Wine.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "engine/trainer_state.h"

enum class PageKind : uint8_t { Free, Reserved, NoAccess, Guard, Readable, Unbacked };
enum class ReadRules { Windows, Wine };

inline constexpr uint32_t kFakePageSize = 0x1000;

class FakeGameMemory final : public GameMemory {
 public:
  struct Calls {
    // Wider than the int32 addresses the engine stores, so that the compiler
    // need not assume those stores touch the counts.
    int64_t opens = 0;
    int64_t closes = 0;
    int64_t readByte = 0;
    int64_t readBlock = 0;
    int64_t queryRegion = 0;
    int64_t writes = 0;
  };
  struct Write {
    int32_t address = 0;
    uint8_t value = 0;
    friend bool operator==(const Write&, const Write&) = default;
  };
  // A read asked for that reached a no-access or guard page: the read's first
  // address and the page's kind at the time.
  struct ForbiddenRead {
    uint32_t address = 0;
    uint32_t page = 0;
    PageKind kind = PageKind::NoAccess;
  };

  explicit FakeGameMemory(ReadRules rules) : rules_(rules) {}

  ReadRules rules() const { return rules_; }

  // Gives pageCount pages from the page-aligned firstAddress one kind. Pages
  // that hold bytes keep them when they change between no-access and
  // readable; pages that newly hold bytes start zeroed.
  void setPages(uint32_t firstAddress, uint32_t pageCount, PageKind kind);
  // The page must be no-access or readable.
  void setByte(uint32_t address, uint8_t value);
  void fillBytes(uint32_t address, uint32_t count, uint8_t value);
  // The stored byte, whatever the page's access; nullopt when it holds none.
  std::optional<uint8_t> storedByte(uint32_t address) const;
  PageKind pageKind(uint32_t address) const;

  // Every block read that spans more than one page and would copy past
  // address stops there, though more is readable.
  void stopBlockReadsAt(uint32_t address) { stops_.insert(address); }
  void failRegionQueries(bool fail) { failQueries_ = fail; }
  void failOpens(bool fail) { failOpens_ = fail; }
  // Every write fails, wherever a read would succeed: a page the game made
  // read-only.
  void failWrites(bool fail) { failWrites_ = fail; }

  Calls calls;
  std::vector<Write> writes;
  std::vector<ProcessRecord> openedWith;
  std::vector<ForbiddenRead> touchedPages;
  // Every readBlock asked for, as {address, size}.
  std::vector<std::pair<uint32_t, uint32_t>> blockReads;
  void resetCalls() {
    calls = {};
    writes.clear();
    openedWith.clear();
    touchedPages.clear();
    blockReads.clear();
  }
  // Handles opened and not yet closed.
  int openHandles() const { return openHandles_; }
  // Calls made with a null, closed or foreign handle.
  int badHandleUses() const { return badHandleUses_; }

  GameHandle openGame(const ProcessRecord& game) override;
  void closeGame(GameHandle handle) override;
  std::optional<uint8_t> readByte(GameHandle handle, int32_t address) override;
  bool writeByte(GameHandle handle, int32_t address, uint8_t value) override;
  size_t readBlock(GameHandle handle, uint32_t address, uint8_t* out, size_t size) override;
  std::optional<MemoryRegion> queryRegion(GameHandle handle, uint32_t address) override;

 private:
  struct Page {
    PageKind kind = PageKind::Free;
    std::vector<uint8_t> bytes;  // kFakePageSize of them, or none
  };

  bool isOpen(GameHandle handle) const { return handle == handle_ && openHandles_ > 0; }
  // The bytes a read of the page gives under the rules; nullptr: it fails.
  const uint8_t* readableBytes(uint32_t pageIndex) const;
  // A read that reaches the page: recorded where it may not go, and under
  // the Windows rules a guard page loses its guard. True when the page is a
  // guard or no-access page.
  bool touch(uint32_t readAddress, uint32_t pageIndex);
  std::optional<uint8_t> readByteUncached(GameHandle handle, uint32_t address);

  ReadRules rules_;
  std::map<uint32_t, Page> pages_;  // by page index; free pages are absent
  std::set<uint32_t> stops_;
  bool failQueries_ = false;
  bool failOpens_ = false;
  bool failWrites_ = false;
  int openHandles_ = 0;
  int badHandleUses_ = 0;
  // Any fixed non-null value serves; it is never dereferenced.
  GameHandle handle_ = reinterpret_cast<GameHandle>(uintptr_t{0x4A11});

  // readByte's last page, since the reference readings sweep byte by byte;
  // forgotten whenever pages change or the handle closes.
  uint32_t cachedPage_ = UINT32_MAX;
  const uint8_t* cachedBytes_ = nullptr;
};

inline std::optional<uint8_t> FakeGameMemory::readByte(GameHandle handle, int32_t address) {
  ++calls.readByte;
  const uint32_t at = static_cast<uint32_t>(address);
  // The cache holds a page only while the handle it was read through is open.
  if (at / kFakePageSize != cachedPage_ || handle != handle_) [[unlikely]] {
    return readByteUncached(handle, at);
  }
  if (cachedBytes_ == nullptr) return std::nullopt;
  return cachedBytes_[at % kFakePageSize];
}
