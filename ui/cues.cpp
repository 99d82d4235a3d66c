#include "ui/cues.h"

#include <windows.h>
#include <mmsystem.h>

#include <cstring>
#include <optional>

#include "ui/cue_resources.h"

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

// The "fmt " and "data" chunks' contents of a RIFF WAVE block.
struct WaveParts {
  std::span<const std::byte> format;
  std::span<const std::byte> samples;
};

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

std::vector<std::byte> joinWaveBlocks(std::span<const std::span<const std::byte>> blocks) {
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
  std::vector<std::byte> joined;
  joined.reserve(12 + 8 + format.size() + 8 + sampleBytes + 1);
  appendId(joined, "RIFF");
  appendU32(joined, 0);  // filled in below
  appendId(joined, "WAVE");
  appendId(joined, "fmt ");
  appendU32(joined, static_cast<uint32_t>(format.size()));
  joined.insert(joined.end(), format.begin(), format.end());
  if (format.size() % 2 != 0) joined.push_back(std::byte{0});
  appendId(joined, "data");
  appendU32(joined, static_cast<uint32_t>(sampleBytes));
  for (const WaveParts& wave : parts) {
    joined.insert(joined.end(), wave.samples.begin(), wave.samples.end());
  }
  if (sampleBytes % 2 != 0) joined.push_back(std::byte{0});
  const uint32_t riffSize = static_cast<uint32_t>(joined.size() - 8);
  std::memcpy(joined.data() + 4, &riffSize, sizeof riffSize);
  return joined;
}

void playWaveBlock(std::span<const std::byte> block) {
  if (block.empty()) {
    PlaySoundW(nullptr, nullptr, 0);
    return;
  }
  // SND_ASYNC returns at once and cuts off a sound still playing; the
  // player keeps reading the block after this returns.
  PlaySoundW(reinterpret_cast<LPCWSTR>(block.data()), nullptr,
             SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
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
  if (blocks.size() == 1) {
    // An embedded block stays mapped for the program's life.
    output_(blocks.front());
    joined_.clear();  // the new sound has stopped the old one
    return;
  }
  std::vector<std::byte> joined = joinWaveBlocks(blocks);
  if (joined.empty()) return;
  // The old joined block is freed only once the new sound has stopped it.
  output_(joined);
  joined_ = std::move(joined);
}

CuePlayer::~CuePlayer() {
  if (!joined_.empty()) output_({});
}
