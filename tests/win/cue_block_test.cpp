// Which sound each cue plays: the blocks the program carries, against the
// files the build names for them and the sizes each cue must have.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "ui/cues.h"

namespace {

// Under Wine the Linux file system is drive Z:.
std::vector<char> fileBytes(const char* linuxPath) {
  std::ifstream in(std::string("Z:") + linuxPath, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(CueBlockTest, EachCuePlaysTheWholeBlockOfItsOwnSound) {
  struct Case {
    const char* name;
    Cue cue;
    const char* file;
    size_t wholeSize;
  };
  const Case cases[] = {
      {"PassDoneCue", Cue::PassDoneCue, VELTRANE_PASS_DONE_WAV, 119384},
      {"LockedCue", Cue::LockedCue, VELTRANE_LOCKED_WAV, 171112},
      {"FailedCue", Cue::FailedCue, VELTRANE_FAILED_WAV, 57424},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<char> expected = fileBytes(c.file);
    ASSERT_EQ(expected.size(), c.wholeSize) << c.file;
    const std::span<const std::byte> block = cueBlock(c.cue);
    ASSERT_EQ(block.size(), c.wholeSize);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), expected.begin(),
                           [](std::byte b, char e) { return b == static_cast<std::byte>(e); }))
        << "the block differs from " << c.file;
  }
}

}  // namespace
