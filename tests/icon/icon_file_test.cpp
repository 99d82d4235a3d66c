// The committed icon is what the generator draws, and a file Windows reads:
// one image for each size it asks for, the small ones as 32-bit DIBs with
// their mask, the largest as PNG.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};

Bytes readWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t little(const Bytes& b, size_t at, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | b.at(at + i);
  return value;
}

uint32_t big32(const Bytes& b, size_t at) {
  return uint32_t{b.at(at)} << 24 | uint32_t{b.at(at + 1)} << 16 | uint32_t{b.at(at + 2)} << 8 |
         b.at(at + 3);
}

struct Entry {
  int size;  // from the directory, 0 read as 256
  uint32_t bitCount;
  uint32_t bytes;
  uint32_t offset;
};

std::vector<Entry> directoryOf(const Bytes& ico) {
  std::vector<Entry> entries;
  const uint32_t count = little(ico, 4, 2);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = 6 + 16 * i;
    entries.push_back({ico.at(at) == 0 ? 256 : ico.at(at), little(ico, at + 6, 2),
                       little(ico, at + 8, 4), little(ico, at + 12, 4)});
  }
  return entries;
}

TEST(IconFile, ListsEachSizeOnceWithItsImageRightAfterTheDirectory) {
  const Bytes ico = readWholeFile(VELTRANE_ICON_FILE);
  ASSERT_GE(ico.size(), 6u) << "cannot read " << VELTRANE_ICON_FILE;
  EXPECT_EQ(little(ico, 0, 2), 0u);
  EXPECT_EQ(little(ico, 2, 2), 1u) << "an icon, not a cursor";
  const std::vector<Entry> entries = directoryOf(ico);
  ASSERT_EQ(entries.size(), std::size(kSizes));
  // Images follow the directory in its order, with no gap and no overlap.
  uint32_t next = static_cast<uint32_t>(6 + 16 * entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(kSizes[i]);
    EXPECT_EQ(entries[i].size, kSizes[i]);
    EXPECT_EQ(ico.at(6 + 16 * i + 1), ico.at(6 + 16 * i)) << "square";
    EXPECT_EQ(entries[i].bitCount, 32u);
    EXPECT_EQ(entries[i].offset, next);
    next += entries[i].bytes;
  }
  EXPECT_EQ(next, ico.size());
}

TEST(IconFile, SmallImagesAreDibsWithTheirMaskAndTheLargestIsAPng) {
  const Bytes ico = readWholeFile(VELTRANE_ICON_FILE);
  ASSERT_GE(ico.size(), 6u) << "cannot read " << VELTRANE_ICON_FILE;
  for (const Entry& entry : directoryOf(ico)) {
    SCOPED_TRACE(entry.size);
    const uint32_t at = entry.offset;
    ASSERT_LE(at + entry.bytes, ico.size());
    if (entry.size == 256) {
      const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
      ASSERT_TRUE(std::equal(std::begin(signature), std::end(signature), ico.begin() + at));
      EXPECT_EQ(std::string(ico.begin() + at + 12, ico.begin() + at + 16), "IHDR");
      EXPECT_EQ(big32(ico, at + 16), 256u);
      EXPECT_EQ(big32(ico, at + 20), 256u);
      EXPECT_EQ(ico.at(at + 24), 8) << "bits per channel";
      EXPECT_EQ(ico.at(at + 25), 6) << "RGBA";
      EXPECT_EQ(std::string(ico.end() - 8, ico.end() - 4), "IEND") << "the PNG ends the file";
      continue;
    }
    const uint32_t size = static_cast<uint32_t>(entry.size);
    const uint32_t maskStride = (size + 31) / 32 * 4;
    EXPECT_EQ(little(ico, at, 4), 40u) << "BITMAPINFOHEADER";
    EXPECT_EQ(little(ico, at + 4, 4), size);
    EXPECT_EQ(little(ico, at + 8, 4), 2 * size) << "colour and mask";
    EXPECT_EQ(little(ico, at + 14, 2), 32u);
    EXPECT_EQ(little(ico, at + 16, 4), 0u) << "BI_RGB";
    EXPECT_EQ(entry.bytes, 40 + size * size * 4 + maskStride * size);
    // The top-left pixel (the last row, bottom up) is transparent, and its
    // mask bit says so; the centre is opaque.
    const uint32_t topRow = at + 40 + (size - 1) * size * 4;
    EXPECT_EQ(ico.at(topRow + 3), 0);
    const uint32_t maskTopRow = at + 40 + size * size * 4 + (size - 1) * maskStride;
    EXPECT_EQ(ico.at(maskTopRow) & 0x80, 0x80);
    const uint32_t centre = at + 40 + ((size / 2) * size + size / 2) * 4;
    EXPECT_EQ(ico.at(centre + 3), 255);
  }
}

// Runs the generator with these arguments; its exit status, or -1.
int runGenerator(const std::vector<std::string>& arguments) {
  return runProgram(VELTRANE_ICON_GENERATOR, arguments);
}

TEST(IconGenerator, ReproducesTheCommittedFileByteForByte) {
  std::string pattern = (std::filesystem::temp_directory_path() / "veltrane-icon-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path temp = pattern;
  const std::filesystem::path output = temp / "out";
  EXPECT_EQ(runGenerator({output.string()}), 0);
  const Bytes generated = readWholeFile(output / "veltrane.ico");
  const Bytes committed = readWholeFile(VELTRANE_ICON_FILE);
  std::error_code ignored;
  std::filesystem::remove_all(temp, ignored);
  ASSERT_FALSE(committed.empty()) << "cannot read " << VELTRANE_ICON_FILE;
  EXPECT_EQ(generated.size(), committed.size());
  EXPECT_TRUE(generated == committed)
      << "the committed icon differs; regenerate it with the target veltrane_regenerate_icon";
}

}  // namespace
