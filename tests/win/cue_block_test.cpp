// Which sound each cue plays: the blocks the program carries, against the
// files the build names for them and the sizes each cue must have
// (tests/cues/cue_expectations.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/cues/cue_expectations.h"
#include "tests/support/riff_chunks.h"
#include "ui/cues.h"
#include "ui/riff_wave.h"

namespace {

// Under Wine the Linux file system is drive Z:.
std::vector<char> fileBytes(const char* linuxPath) {
  std::ifstream in(std::string("Z:") + linuxPath, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Cue cueNamed(const std::string& name) {
  struct Named {
    const char* name;
    Cue cue;
  };
  const Named cues[] = {
      {"PassDoneCue", Cue::PassDoneCue},
      {"LockedCue", Cue::LockedCue},
      {"FailedCue", Cue::FailedCue},
  };
  for (const Named& named : cues) {
    if (name == named.name) return named.cue;
  }
  ADD_FAILURE() << "no cue is named " << name;
  return Cue::FailedCue;
}

TEST(CueBlockTest, EachCuePlaysTheWholeBlockOfItsOwnSound) {
  for (const CueExpectation& c : kCueExpectations) {
    SCOPED_TRACE(c.cueName);
    const std::vector<char> expected = fileBytes(c.committedPath);
    ASSERT_EQ(expected.size(), c.wholeSize) << c.committedPath;
    const std::span<const std::byte> block = cueBlock(cueNamed(c.cueName));
    ASSERT_EQ(block.size(), c.wholeSize);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), expected.begin(),
                           [](std::byte b, char e) { return b == static_cast<std::byte>(e); }))
        << "the block differs from " << c.committedPath;
  }
}

// --- joining blocks ---

using Bytes = std::vector<uint8_t>;

std::span<const uint8_t> bytesOf(std::span<const std::byte> block) {
  return {reinterpret_cast<const uint8_t*>(block.data()), block.size()};
}

// The chunks of a RIFF WAVE block, read by the reader of the cue file tests,
// which shares nothing with the joiner.
struct Wave {
  std::string error;  // empty when the block is a well-formed WAVE file
  std::vector<std::string> ids;
  Bytes format;
  Bytes data;
};

Wave readWave(std::span<const uint8_t> bytes) {
  Wave wave;
  if (bytes.size() < 12 || readTag(bytes, 0) != "RIFF" || readTag(bytes, 8) != "WAVE") {
    wave.error = "no RIFF WAVE header";
    return wave;
  }
  if (readU32(bytes, 4) != bytes.size() - 8) {
    wave.error = "RIFF size " + std::to_string(readU32(bytes, 4)) + " for a block of " +
                 std::to_string(bytes.size()) + " bytes";
    return wave;
  }
  const ChunkScan scan = scanChunks(bytes, 12, bytes.size());
  wave.error = scan.error;
  for (const RiffChunk& chunk : scan.chunks) {
    wave.ids.push_back(chunk.id);
    const auto payload = bytes.subspan(chunk.payloadOffset, chunk.size);
    if (chunk.id == "fmt ") wave.format.assign(payload.begin(), payload.end());
    if (chunk.id == "data") wave.data.assign(payload.begin(), payload.end());
  }
  return wave;
}

Wave readWave(std::span<const std::byte> block) { return readWave(bytesOf(block)); }

Bytes concatenated(std::initializer_list<const Bytes*> parts) {
  Bytes all;
  for (const Bytes* part : parts) all.insert(all.end(), part->begin(), part->end());
  return all;
}

TEST(JoinWaveBlocksTest, JoinsTheCuesDataInOrderInTheFirstOnesFormat) {
  const std::span<const std::byte> passDone = cueBlock(Cue::PassDoneCue);
  const std::span<const std::byte> locked = cueBlock(Cue::LockedCue);
  const std::span<const std::byte> failed = cueBlock(Cue::FailedCue);
  const Wave parts[] = {readWave(passDone), readWave(locked), readWave(failed)};
  for (const Wave& part : parts) ASSERT_EQ(part.error, "");

  struct Case {
    const char* cues;
    std::vector<std::span<const std::byte>> blocks;
    std::vector<size_t> order;  // into parts
  };
  const Case cases[] = {
      {"the locking press: pass done, then locked", {passDone, locked}, {0, 1}},
      {"the other way round", {locked, passDone}, {1, 0}},
      {"three, one of them twice", {failed, passDone, failed}, {2, 0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cues);
    const std::vector<std::byte> joined = riff::joinWaveBlocks(c.blocks);
    const Wave wave = readWave(std::span<const std::byte>(joined));
    ASSERT_EQ(wave.error, "");
    EXPECT_EQ(wave.ids, (std::vector<std::string>{"fmt ", "data"}))
        << "other chunks (the locked cue's fact) describe one file's data only";
    EXPECT_EQ(wave.format, parts[c.order.front()].format);
    Bytes data;
    for (const size_t i : c.order) data.insert(data.end(), parts[i].data.begin(), parts[i].data.end());
    EXPECT_EQ(wave.data.size(), data.size());
    EXPECT_TRUE(wave.data == data) << "the data is not the blocks' data one after the other";
  }
}

// A RIFF WAVE block made here: a format chunk of PCM with these channels,
// rate and bits, then the chunks given (id and payload), odd ones padded.
Bytes pcmFormat(uint16_t channels, uint32_t rate, uint16_t bits) {
  const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  Bytes format;
  auto put = [&](uint32_t value, int size) {
    for (int i = 0; i < size; ++i) format.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  put(1, 2);
  put(channels, 2);
  put(rate, 4);
  put(rate * align, 4);
  put(align, 2);
  put(bits, 2);
  return format;
}

struct Chunk {
  std::string id;
  Bytes payload;
};

Bytes riff(const std::string& form, const std::vector<Chunk>& chunks) {
  const std::string header = "RIFF" + std::string(4, '\0') + form;  // the size comes last
  Bytes file(header.begin(), header.end());
  for (const Chunk& chunk : chunks) {
    file.insert(file.end(), chunk.id.begin(), chunk.id.end());
    const uint32_t size = static_cast<uint32_t>(chunk.payload.size());
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(size >> (8 * i)));
    file.insert(file.end(), chunk.payload.begin(), chunk.payload.end());
    if (size % 2 != 0) file.push_back(0);
  }
  const uint32_t riffSize = static_cast<uint32_t>(file.size() - 8);
  for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<uint8_t>(riffSize >> (8 * i));
  return file;
}

std::vector<std::byte> join(const std::vector<Bytes>& blocks) {
  std::vector<std::span<const std::byte>> spans;
  for (const Bytes& block : blocks) {
    spans.emplace_back(reinterpret_cast<const std::byte*>(block.data()), block.size());
  }
  return riff::joinWaveBlocks(spans);
}

TEST(JoinWaveBlocksTest, KeepsOddDataWholeAndSkipsOtherChunks) {
  const Bytes mono8 = pcmFormat(1, 8000, 8);
  const Bytes three = {1, 2, 3}, four = {4, 5, 6, 7}, one = {9};
  struct Case {
    const char* blocks;
    std::vector<Bytes> inputs;
    Bytes data;
  };
  const Case cases[] = {
      {"one block", {riff("WAVE", {{"fmt ", mono8}, {"data", four}})}, four},
      {"odd then even: the pad byte only at the end",
       {riff("WAVE", {{"fmt ", mono8}, {"data", three}}), riff("WAVE", {{"fmt ", mono8}, {"data", four}})},
       concatenated({&three, &four})},
      {"odd and odd: even, no pad",
       {riff("WAVE", {{"fmt ", mono8}, {"data", three}}), riff("WAVE", {{"fmt ", mono8}, {"data", one}})},
       concatenated({&three, &one})},
      {"odd data padded at the end", {riff("WAVE", {{"fmt ", mono8}, {"data", three}})}, three},
      {"chunks before and after the data, an odd one among them",
       {riff("WAVE", {{"LIST", {'a', 'b', 'c'}}, {"fmt ", mono8}, {"fact", {3, 0, 0, 0}}, {"data", three},
                      {"junk", {0, 0}}}),
        riff("WAVE", {{"fmt ", mono8}, {"data", four}})},
       concatenated({&three, &four})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blocks);
    const std::vector<std::byte> joined = join(c.inputs);
    const Wave wave = readWave(std::span<const std::byte>(joined));
    ASSERT_EQ(wave.error, "");
    EXPECT_EQ(wave.ids, (std::vector<std::string>{"fmt ", "data"}));
    EXPECT_EQ(wave.format, mono8);
    EXPECT_EQ(wave.data, c.data);
    EXPECT_EQ(joined.size(), 12 + 8 + mono8.size() + 8 + c.data.size() + c.data.size() % 2);
  }
}

TEST(JoinWaveBlocksTest, GivesNothingForBlocksItCannotJoin) {
  const Bytes stereo16 = pcmFormat(2, 22050, 16);
  const Bytes samples = {1, 2, 3, 4};
  const Bytes good = riff("WAVE", {{"fmt ", stereo16}, {"data", samples}});
  Bytes truncated = good;
  truncated.resize(truncated.size() - 2);  // the data chunk claims more than there is
  Bytes shortHeader = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A'};
  struct Case {
    const char* blocks;
    std::vector<Bytes> inputs;
  };
  const Case cases[] = {
      {"no block", {}},
      {"another rate", {good, riff("WAVE", {{"fmt ", pcmFormat(2, 44100, 16)}, {"data", samples}})}},
      {"another channel count", {good, riff("WAVE", {{"fmt ", pcmFormat(1, 22050, 16)}, {"data", samples}})}},
      {"another sample size", {good, riff("WAVE", {{"fmt ", pcmFormat(2, 22050, 8)}, {"data", samples}})}},
      {"not WAVE", {good, riff("AVI ", {{"fmt ", stereo16}, {"data", samples}})}},
      {"not RIFF", {good, [&] {
                      Bytes other = good;
                      other[3] = 'X';
                      return other;
                    }()}},
      {"no data chunk", {good, riff("WAVE", {{"fmt ", stereo16}})}},
      {"no format chunk", {riff("WAVE", {{"data", samples}}), good}},
      {"a chunk past the end", {good, truncated}},
      {"a header cut short", {shortHeader}},
      {"an empty block", {good, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blocks);
    EXPECT_TRUE(join(c.inputs).empty());
  }
  ASSERT_FALSE(join({good, good}).empty()) << "the blocks the cases were made from join";
}

// --- silence after the joined data ---

std::vector<std::byte> join(const std::vector<Bytes>& blocks, uint32_t silenceAfterMs) {
  std::vector<std::span<const std::byte>> spans;
  for (const Bytes& block : blocks) {
    spans.emplace_back(reinterpret_cast<const std::byte*>(block.data()), block.size());
  }
  return riff::joinWaveBlocks(spans, silenceAfterMs);
}

TEST(JoinWaveBlocksTest, PutsSilenceAfterTheDataInWholeFrames) {
  const Bytes four = {4, 5, 6, 7};
  struct Case {
    const char* format;
    Bytes fmt;
    uint32_t silenceAfterMs;
    size_t silenceBytes;
    uint8_t silence;
  };
  const Case cases[] = {
      {"8-bit mono: unsigned, silence is 0x80", pcmFormat(1, 8000, 8), 10, 80, 0x80},
      {"16-bit stereo: 1 ms is 88.2 bytes, 22 frames", pcmFormat(2, 22050, 16), 1, 88, 0},
      {"16-bit stereo: 7 ms is 617.4 bytes, 154 frames", pcmFormat(2, 22050, 16), 7, 616, 0},
      {"24-bit stereo: frames of 6 bytes, 1 ms is 8", pcmFormat(2, 8000, 24), 1, 48, 0},
      {"8-bit mono: 1 ms is 11.025 bytes, odd, padded", pcmFormat(1, 11025, 8), 1, 11, 0x80},
      {"none", pcmFormat(2, 22050, 16), 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const std::vector<std::byte> joined =
        join({riff("WAVE", {{"fmt ", c.fmt}, {"data", four}}), riff("WAVE", {{"fmt ", c.fmt}, {"data", four}})},
             c.silenceAfterMs);
    const Wave wave = readWave(std::span<const std::byte>(joined));
    ASSERT_EQ(wave.error, "");
    Bytes data = concatenated({&four, &four});
    data.insert(data.end(), c.silenceBytes, c.silence);
    EXPECT_EQ(wave.data, data);
    EXPECT_EQ(wave.format, c.fmt);
  }
  // Without a block align the frames are unknown: no silence can be measured out.
  const Bytes shortFormat = {1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0};
  const Bytes good = riff("WAVE", {{"fmt ", shortFormat}, {"data", four}});
  EXPECT_TRUE(join({good}, 10).empty());
  EXPECT_FALSE(join({good}, 0).empty()) << "the block the case was made from joins";
}

// A cue is followed by a second of silence, in the cue's own format.
constexpr uint32_t kSecondMs = 1000;

TEST(CueSoundBlockTest, EachCueSoundsWholeThenASecondOfSilence) {
  EXPECT_EQ(kCueSilenceAfterMs, kSecondMs);
  for (const CueExpectation& c : kCueExpectations) {
    SCOPED_TRACE(c.cueName);
    const std::span<const std::byte> block = cueBlock(cueNamed(c.cueName));
    const Wave cue = readWave(block);
    ASSERT_EQ(cue.error, "");
    const std::span<const std::byte> parts[] = {block};
    const std::vector<std::byte> sound = cueSoundBlock(parts);
    const Wave wave = readWave(std::span<const std::byte>(sound));
    ASSERT_EQ(wave.error, "");
    EXPECT_EQ(wave.format, cue.format);
    // The format's bytes a second, in whole frames.
    const uint32_t bytesPerSecond = readU32(cue.format, 8);
    const uint16_t frame = static_cast<uint16_t>(cue.format[12] | cue.format[13] << 8);
    ASSERT_NE(frame, 0);
    const size_t silence = uint64_t{bytesPerSecond} * kSecondMs / 1000 / frame * frame;
    ASSERT_EQ(wave.data.size(), cue.data.size() + silence);
    EXPECT_TRUE(std::equal(cue.data.begin(), cue.data.end(), wave.data.begin()))
        << "the cue's own data, whole, first";
    EXPECT_TRUE(std::all_of(wave.data.end() - static_cast<ptrdiff_t>(silence), wave.data.end(),
                            [](uint8_t b) { return b == 0; }));
  }
}

}  // namespace
