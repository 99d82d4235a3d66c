// The scan tests are only as good as the fake they read: these pin down that
// it reads, fails and describes memory the way the two systems do.
#include <gtest/gtest.h>

#include <vector>

#include "tests/unit/fake_game_memory.h"
#include "tests/unit/test_support.h"

namespace {

constexpr uint32_t kPage = kFakePageSize;
constexpr uint32_t kFirstPage = 0x02900000;

// kFirstPage: readable, no access, reserved, free, readable, unbacked; each page
// that holds bytes has 7 on its first byte.
FakeGameMemory mixedPages(ReadRules rules) {
  FakeGameMemory memory(rules);
  memory.setPages(kFirstPage, 1, PageKind::Readable);
  memory.setPages(kFirstPage + kPage, 1, PageKind::NoAccess);
  memory.setPages(kFirstPage + 2 * kPage, 1, PageKind::Reserved);
  memory.setPages(kFirstPage + 4 * kPage, 1, PageKind::Readable);
  memory.setPages(kFirstPage + 5 * kPage, 1, PageKind::Unbacked);
  for (const uint32_t page : {kFirstPage, kFirstPage + kPage, kFirstPage + 4 * kPage}) memory.setByte(page, 7);
  return memory;
}

TEST(FakeGameMemory, ReadByteFollowsTheRulesOfEachSystem) {
  struct Row {
    uint32_t address;
    std::optional<uint8_t> windows;
    std::optional<uint8_t> wine;
  };
  const std::vector<Row> rows = {
      {kFirstPage, 7, 7},                            // readable
      {kFirstPage + kPage, std::nullopt, 7},         // committed, no access
      {kFirstPage + 2 * kPage, std::nullopt, 0},     // reserved
      {kFirstPage + 3 * kPage, std::nullopt, std::nullopt},  // free
      {kFirstPage + 4 * kPage, 7, 7},
      {kFirstPage + 5 * kPage, std::nullopt, std::nullopt},  // unbacked
  };
  for (const ReadRules rules : {ReadRules::Windows, ReadRules::Wine}) {
    FakeGameMemory memory = mixedPages(rules);
    const GameHandle handle = memory.openGame(kGameRecord);
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(rulesName(rules)) + " page " +
                   std::to_string((row.address - kFirstPage) / kPage));
      EXPECT_EQ(memory.readByte(handle, static_cast<int32_t>(row.address)),
                rules == ReadRules::Windows ? row.windows : row.wine);
    }
    memory.closeGame(handle);
    EXPECT_EQ(memory.readByte(handle, static_cast<int32_t>(kFirstPage)), std::nullopt)
        << "a closed handle still reads";
  }
}

TEST(FakeGameMemory, BlockReadCopiesLeadingPartOnWindowsAndFailsWholeOnWine) {
  for (const ReadRules rules : {ReadRules::Windows, ReadRules::Wine}) {
    SCOPED_TRACE(rulesName(rules));
    FakeGameMemory memory = mixedPages(rules);
    const GameHandle handle = memory.openGame(kGameRecord);
    std::vector<uint8_t> out(5 * kPage);
    // Up to the free page: Windows stops at the no-access page.
    const size_t got = memory.readBlock(handle, kFirstPage + 0x10, out.data(), 3 * kPage - 0x10);
    if (rules == ReadRules::Windows) {
      EXPECT_EQ(got, kPage - 0x10);
    } else {
      EXPECT_EQ(got, 3 * kPage - 0x10);
      EXPECT_EQ(out[kPage - 0x10], 7) << "no-access page under Wine";
    }
    // Starting on the reserved page: Windows fails at once, Wine at the free page.
    EXPECT_EQ(memory.readBlock(handle, kFirstPage + 2 * kPage, out.data(), 3 * kPage), 0u);
    EXPECT_EQ(memory.readBlock(handle, kFirstPage, out.data(), 5 * kPage),
              rules == ReadRules::Windows ? kPage : 0u);
    // Into the unbacked page, which both systems fail.
    EXPECT_EQ(memory.readBlock(handle, kFirstPage + 4 * kPage, out.data(), 2 * kPage),
              rules == ReadRules::Windows ? kPage : 0u);
    memory.closeGame(handle);
  }
}

TEST(FakeGameMemory, BlockReadsStopAtStopAddressOnlyWhenSpanningPages) {
  FakeGameMemory memory(ReadRules::Windows);
  memory.setPages(kFirstPage, 4, PageKind::Readable);
  memory.stopBlockReadsAt(kFirstPage + 0x1234);
  const GameHandle handle = memory.openGame(kGameRecord);
  std::vector<uint8_t> out(4 * kPage);
  EXPECT_EQ(memory.readBlock(handle, kFirstPage, out.data(), 4 * kPage), 0x1234u);
  EXPECT_EQ(memory.readBlock(handle, kFirstPage + 0x1234, out.data(), 2 * kPage), 2 * kPage)
      << "a read that starts on the stop";
  EXPECT_EQ(memory.readBlock(handle, kFirstPage + kPage, out.data(), kPage), kPage)
      << "a read within one page";
  // Bytes not copied are not left as they were.
  std::fill(out.begin(), out.end(), 0);
  memory.readBlock(handle, kFirstPage, out.data(), 2 * kPage);
  EXPECT_NE(out[0x1234], 0);
  memory.closeGame(handle);
}

TEST(FakeGameMemory, QueryRegionReportsRunsOfOneState) {
  FakeGameMemory memory = mixedPages(ReadRules::Windows);
  memory.setPages(kFirstPage + 6 * kPage, 2, PageKind::Readable);
  const GameHandle handle = memory.openGame(kGameRecord);
  struct Row {
    uint32_t address;
    uint32_t base;
    uint32_t size;
    bool committed;
    bool readable;
  };
  const std::vector<Row> rows = {
      {kFirstPage + 0x123, kFirstPage, kPage, true, true},
      {kFirstPage + kPage, kFirstPage + kPage, kPage, true, false},             // no access: its own region
      {kFirstPage + 2 * kPage + 5, kFirstPage + 2 * kPage, kPage, false, false},  // reserved
      {kFirstPage + 3 * kPage, kFirstPage + 3 * kPage, kPage, false, false},      // free gap
      // The unbacked page passes for readable, inside its neighbours' region.
      {kFirstPage + 5 * kPage + 9, kFirstPage + 4 * kPage, 4 * kPage, true, true},
      {kFirstPage + 7 * kPage, kFirstPage + 4 * kPage, 4 * kPage, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.address);
    const std::optional<MemoryRegion> region = memory.queryRegion(handle, row.address);
    ASSERT_TRUE(region.has_value());
    EXPECT_EQ(region->base, row.base);
    EXPECT_EQ(region->size, row.size);
    EXPECT_EQ(region->committed, row.committed);
    EXPECT_EQ(region->readable, row.readable);
  }
  const std::optional<MemoryRegion> below = memory.queryRegion(handle, kFirstPage - 1);
  ASSERT_TRUE(below.has_value());
  EXPECT_EQ(uint64_t{below->base} + below->size, kFirstPage) << "free memory runs up to the first page";
  memory.failRegionQueries(true);
  EXPECT_FALSE(memory.queryRegion(handle, kFirstPage).has_value());
  memory.closeGame(handle);
}

}  // namespace

namespace {

// A guard page: on Windows a read of it fails and takes the guard off, so the
// next read succeeds; Wine gives its bytes and keeps the guard. Either way
// every read that reached it, by readByte or readBlock, is recorded, and so
// is every read of a no-access page.
TEST(FakeGameMemory, GuardPagesFollowEachSystemAndEveryReadOfThemIsRecorded) {
  for (const ReadRules rules : {ReadRules::Windows, ReadRules::Wine}) {
    SCOPED_TRACE(rulesName(rules));
    FakeGameMemory memory(rules);
    memory.setPages(kFirstPage, 1, PageKind::Readable);
    memory.setPages(kFirstPage + kPage, 1, PageKind::Guard);
    memory.setPages(kFirstPage + 2 * kPage, 1, PageKind::NoAccess);
    memory.setByte(kFirstPage + kPage + 5, 2);
    const GameHandle handle = memory.openGame(kGameRecord);
    const std::optional<MemoryRegion> reported = memory.queryRegion(handle, kFirstPage + kPage);
    ASSERT_TRUE(reported);
    EXPECT_TRUE(reported->committed);
    EXPECT_FALSE(reported->readable) << "a guard page is not reported readable";

    const bool windows = rules == ReadRules::Windows;
    EXPECT_EQ(memory.readByte(handle, static_cast<int32_t>(kFirstPage + kPage + 5)),
              windows ? std::nullopt : std::optional<uint8_t>{2});
    EXPECT_EQ(memory.pageKind(kFirstPage + kPage), windows ? PageKind::Readable : PageKind::Guard);
    EXPECT_EQ(memory.readByte(handle, static_cast<int32_t>(kFirstPage + kPage + 5)),
              std::optional<uint8_t>{2})
        << "the guard is off (Windows) or was never in the way (Wine)";

    memory.setPages(kFirstPage + kPage, 1, PageKind::Guard);
    std::vector<uint8_t> out(3 * kPage);
    EXPECT_EQ(memory.readBlock(handle, kFirstPage, out.data(), out.size()), windows ? kPage : 3 * kPage);
    EXPECT_EQ(memory.pageKind(kFirstPage + kPage), windows ? PageKind::Readable : PageKind::Guard);

    // On Windows the second readByte met a page that was readable by then.
    const std::vector<FakeGameMemory::ForbiddenRead>& touched = memory.touchedPages;
    ASSERT_EQ(touched.size(), windows ? 3u : 4u);
    EXPECT_EQ(touched.front().page, kFirstPage + kPage);
    EXPECT_EQ(touched.front().kind, PageKind::Guard);
    const FakeGameMemory::ForbiddenRead& guard = touched[touched.size() - 2];
    const FakeGameMemory::ForbiddenRead& noAccess = touched.back();
    EXPECT_EQ(guard.address, kFirstPage) << "recorded by the read's start";
    EXPECT_EQ(guard.page, kFirstPage + kPage);
    EXPECT_EQ(noAccess.page, kFirstPage + 2 * kPage) << "asked for, though not copied on Windows";
    EXPECT_EQ(noAccess.kind, PageKind::NoAccess);
    memory.closeGame(handle);
  }
}

}  // namespace
