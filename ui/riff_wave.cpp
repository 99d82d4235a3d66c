#include "ui/riff_wave.h"

#include <algorithm>
#include <cstring>

namespace riff {

namespace {

template <class Value>
Value readAt(std::span<const std::byte> bytes, size_t at) {
  Value value{};
  if (at + sizeof value <= bytes.size()) std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

void appendU32(std::vector<std::byte>& out, uint32_t value) {
  const auto* bytes = reinterpret_cast<const std::byte*>(&value);
  out.insert(out.end(), bytes, bytes + sizeof value);
}

void appendId(std::vector<std::byte>& out, const char (&id)[5]) {
  const auto* bytes = reinterpret_cast<const std::byte*>(id);
  out.insert(out.end(), bytes, bytes + 4);
}

// The fields of a PCM "fmt " chunk, by offset.
constexpr size_t kBytesPerSecondAt = 8;
constexpr size_t kBlockAlignAt = 12;
constexpr size_t kBitsPerSampleAt = 14;

}  // namespace

std::optional<WaveParts> waveParts(std::span<const std::byte> block) {
  if (block.size() < 12 || std::memcmp(block.data(), "RIFF", 4) != 0 ||
      std::memcmp(block.data() + 8, "WAVE", 4) != 0) {
    return std::nullopt;
  }
  WaveParts parts;
  for (size_t at = 12; at + 8 <= block.size();) {
    const std::byte* header = block.data() + at;
    const uint32_t size = readAt<uint32_t>(block, at + 4);
    if (size > block.size() - at - 8) return std::nullopt;
    const std::span<const std::byte> contents = block.subspan(at + 8, size);
    if (std::memcmp(header, "fmt ", 4) == 0) parts.format = contents;
    if (std::memcmp(header, "data", 4) == 0) parts.samples = contents;
    at += 8 + size + (size & 1);  // odd chunks carry a pad byte
  }
  if (parts.format.empty() || parts.samples.empty()) return std::nullopt;
  return parts;
}

std::optional<std::vector<std::byte>> pcmSilence(std::span<const std::byte> format, uint32_t ms) {
  if (ms == 0) return std::vector<std::byte>{};
  if (format.size() < kBitsPerSampleAt) return std::nullopt;  // no block align
  const uint16_t blockAlign = readAt<uint16_t>(format, kBlockAlignAt);
  if (blockAlign == 0) return std::nullopt;
  const uint64_t bytes = static_cast<uint64_t>(readAt<uint32_t>(format, kBytesPerSecondAt)) * ms / 1000;
  // 8-bit PCM is unsigned, its silence the middle value; wider PCM is signed.
  const std::byte value =
      readAt<uint16_t>(format, kBitsPerSampleAt) == 8 ? std::byte{0x80} : std::byte{0};
  return std::vector<std::byte>(static_cast<size_t>(bytes - bytes % blockAlign), value);
}

uint32_t pcmDurationMs(std::span<const std::byte> format, size_t sampleBytes) {
  const uint32_t bytesPerSecond = readAt<uint32_t>(format, kBytesPerSecondAt);
  if (bytesPerSecond == 0) return 0;
  return static_cast<uint32_t>(static_cast<uint64_t>(sampleBytes) * 1000 / bytesPerSecond);
}

std::vector<std::byte> joinWaveBlocks(std::span<const std::span<const std::byte>> blocks,
                                      uint32_t silenceAfterMs) {
  std::vector<WaveParts> parts;
  size_t sampleBytes = 0;
  for (const std::span<const std::byte> block : blocks) {
    const std::optional<WaveParts> wave = waveParts(block);
    if (!wave) return {};
    if (!parts.empty() && !std::ranges::equal(wave->format, parts.front().format)) return {};
    // Each block's data is whole sample frames, so the joins fall between frames.
    sampleBytes += wave->samples.size();
    parts.push_back(*wave);
  }
  if (parts.empty()) return {};
  const std::span<const std::byte> format = parts.front().format;
  const std::optional<std::vector<std::byte>> tail = pcmSilence(format, silenceAfterMs);
  if (!tail) return {};
  const size_t dataBytes = sampleBytes + tail->size();
  std::vector<std::byte> joined;
  joined.reserve(12 + 8 + format.size() + 1 + 8 + dataBytes + 1);
  appendId(joined, "RIFF");
  appendU32(joined, 0);  // filled in below
  appendId(joined, "WAVE");
  appendId(joined, "fmt ");
  appendU32(joined, static_cast<uint32_t>(format.size()));
  joined.insert(joined.end(), format.begin(), format.end());
  if (format.size() % 2 != 0) joined.push_back(std::byte{0});
  appendId(joined, "data");
  appendU32(joined, static_cast<uint32_t>(dataBytes));
  for (const WaveParts& wave : parts) {
    joined.insert(joined.end(), wave.samples.begin(), wave.samples.end());
  }
  joined.insert(joined.end(), tail->begin(), tail->end());
  if (dataBytes % 2 != 0) joined.push_back(std::byte{0});
  const uint32_t riffSize = static_cast<uint32_t>(joined.size() - 8);
  std::memcpy(joined.data() + 4, &riffSize, sizeof riffSize);
  return joined;
}

}  // namespace riff
