// The galloping search against the linear cursor it replaces.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/scan_search.h"

namespace {

size_t linearFirstAtOrAbove(const CandidateList& candidates, size_t from, uint32_t address) {
  size_t i = from;
  while (i < candidates.size() && static_cast<uint32_t>(candidates[i]) < address) ++i;
  return i;
}

TEST(FirstAtOrAbove, AgreesWithALinearCursor) {
  const CandidateList few = {0x02830001, 0x02830002, 0x02830FFF, 0x02831000, 0x02900000, 0x03000000};
  struct Row {
    const char* name;
    size_t from;
    uint32_t address;
  };
  const Row rows[] = {
      {"below every candidate", 0, 0},
      {"equal to the first", 0, 0x02830001},
      {"between two neighbours", 0, 0x02830003},
      {"equal to one far ahead", 0, 0x02900000},
      {"equal to the last", 0, 0x03000000},
      {"above every candidate", 0, 0x03000001},
      {"highest address", 0, UINT32_MAX},
      {"from the middle, address behind it", 3, 0x02830001},
      {"from the middle, address ahead", 3, 0x02A00000},
      {"from the end", few.size(), 0x02830001},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(firstAtOrAbove(few, row.from, row.address),
              linearFirstAtOrAbove(few, row.from, row.address));
  }
  EXPECT_EQ(firstAtOrAbove({}, 0, 0x02830001), 0u);
}

TEST(FirstAtOrAbove, AgreesWithALinearCursorOnRandomLists) {
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    // Runs of neighbours and long jumps, as a first pass leaves them.
    CandidateList list;
    uint32_t address = 0x02830001 + random() % 64;
    const size_t count = random() % 3000;
    for (size_t i = 0; i < count; ++i) {
      list.push_back(static_cast<int32_t>(address));
      address += random() % 8 == 0 ? 1 + random() % 0x20000 : 1 + random() % 40;
    }
    for (int probe = 0; probe < 50; ++probe) {
      const size_t from = list.empty() ? 0 : random() % (list.size() + 1);
      const uint32_t target = 0x02830000 + random() % (address - 0x02830000 + 2);
      SCOPED_TRACE("round " + std::to_string(round) + ", from " + std::to_string(from) +
                   ", address " + std::to_string(target));
      ASSERT_EQ(firstAtOrAbove(list, from, target), linearFirstAtOrAbove(list, from, target));
    }
  }
}

}  // namespace
