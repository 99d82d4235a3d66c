#include "ui/cues.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstring>
#include <memory>
#include <optional>

#include "ui/cue_resources.h"
#include "ui/wave_out.h"

namespace {

int resourceIdOf(Cue cue) {
  switch (cue) {
    case Cue::PassDoneCue:
      return IDR_PASS_DONE_CUE;
    case Cue::LockedCue:
      return IDR_LOCKED_CUE;
    case Cue::FailedCue:
      return IDR_FAILED_CUE;
  }
  return 0;
}

uint32_t readU32(const std::byte* at) {
  uint32_t value = 0;
  std::memcpy(&value, at, sizeof value);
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

}  // namespace

std::optional<WaveParts> waveParts(std::span<const std::byte> block) {
  if (block.size() < 12 || std::memcmp(block.data(), "RIFF", 4) != 0 ||
      std::memcmp(block.data() + 8, "WAVE", 4) != 0) {
    return std::nullopt;
  }
  WaveParts parts;
  for (size_t at = 12; at + 8 <= block.size();) {
    const std::byte* header = block.data() + at;
    const uint32_t size = readU32(header + 4);
    if (size > block.size() - at - 8) return std::nullopt;
    const std::span<const std::byte> contents = block.subspan(at + 8, size);
    if (std::memcmp(header, "fmt ", 4) == 0) parts.format = contents;
    if (std::memcmp(header, "data", 4) == 0) parts.samples = contents;
    at += 8 + size + (size & 1);  // odd chunks carry a pad byte
  }
  if (parts.format.empty() || parts.samples.empty()) return std::nullopt;
  return parts;
}

namespace {

// Bytes of silence of a PCM format for this many milliseconds, whole frames.
std::optional<size_t> silenceBytes(std::span<const std::byte> format, uint32_t ms) {
  if (ms == 0) return 0;
  if (format.size() < 14) return std::nullopt;  // no block align
  const uint32_t bytesPerSecond = readU32(format.data() + 8);
  uint16_t blockAlign = 0;
  std::memcpy(&blockAlign, format.data() + 12, sizeof blockAlign);
  if (blockAlign == 0) return std::nullopt;
  const uint64_t bytes = static_cast<uint64_t>(bytesPerSecond) * ms / 1000;
  return static_cast<size_t>(bytes - bytes % blockAlign);
}

// 8-bit PCM is unsigned, its silence the middle value; wider PCM is signed.
std::byte silenceValue(std::span<const std::byte> format) {
  uint16_t bits = 0;
  if (format.size() >= 16) std::memcpy(&bits, format.data() + 14, sizeof bits);
  return bits == 8 ? std::byte{0x80} : std::byte{0};
}

}  // namespace

std::span<const std::byte> cueBlock(Cue cue) {
  const HMODULE module = GetModuleHandleW(nullptr);
  const HRSRC found = FindResource(module, MAKEINTRESOURCE(resourceIdOf(cue)), RT_RCDATA);
  if (found == nullptr) return {};
  const DWORD size = SizeofResource(module, found);
  // A loaded resource is part of the mapped image: nothing to free.
  const HGLOBAL loaded = LoadResource(module, found);
  if (loaded == nullptr) return {};
  const void* data = LockResource(loaded);
  if (data == nullptr) return {};
  return {static_cast<const std::byte*>(data), size};
}

std::vector<std::byte> joinWaveBlocks(std::span<const std::span<const std::byte>> blocks,
                                      uint32_t silenceAfterMs) {
  std::vector<WaveParts> parts;
  size_t sampleBytes = 0;
  for (const std::span<const std::byte> block : blocks) {
    const std::optional<WaveParts> wave = waveParts(block);
    if (!wave) return {};
    if (!parts.empty() && !std::equal(wave->format.begin(), wave->format.end(),
                                      parts.front().format.begin(), parts.front().format.end())) {
      return {};
    }
    // Each block's data is whole sample frames, so the joins fall between frames.
    sampleBytes += wave->samples.size();
    parts.push_back(*wave);
  }
  if (parts.empty()) return {};
  const std::span<const std::byte> format = parts.front().format;
  const std::optional<size_t> tail = silenceBytes(format, silenceAfterMs);
  if (!tail) return {};
  const size_t dataBytes = sampleBytes + *tail;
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
  joined.insert(joined.end(), *tail, silenceValue(format));
  if (dataBytes % 2 != 0) joined.push_back(std::byte{0});
  const uint32_t riffSize = static_cast<uint32_t>(joined.size() - 8);
  std::memcpy(joined.data() + 4, &riffSize, sizeof riffSize);
  return joined;
}

std::vector<std::byte> cueSoundBlock(std::span<const std::span<const std::byte>> blocks) {
  return joinWaveBlocks(blocks, kCueSilenceAfterMs);
}

// Long enough for the sound server's new stream to settle.
constexpr uint32_t kWarmUpMs = 500;

// The device is opened and started when the window is made, with the cues'
// format, so that no press has to wait for a new stream: under Wine a new
// stream loses the start of the first block played on it.

WaveOutput systemWaveOutput() {
  auto device = std::make_shared<WaveOutDevice>();
  if (const std::optional<WaveParts> wave = waveParts(cueBlock(Cue::PassDoneCue))) {
    device->warmUp(wave->format, kWarmUpMs);
  }
  return [device](std::span<const std::byte> block) { device->play(block); };
}

void CuePlayer::playRequested() {
  if (requested_.empty()) return;
  std::vector<std::span<const std::byte>> blocks;
  for (const Cue cue : requested_) {
    if (const std::span<const std::byte> block = cueBlock(cue); !block.empty()) {
      blocks.push_back(block);
    }
  }
  requested_.clear();
  if (blocks.empty()) return;
  std::vector<std::byte> sound = cueSoundBlock(blocks);
  if (sound.empty()) return;
  // The old block is freed only once the new sound has stopped it.
  output_(sound);
  playing_ = std::move(sound);
}

CuePlayer::~CuePlayer() {
  if (!playing_.empty()) output_({});
}
