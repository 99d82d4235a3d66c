#include "ui/cues.h"

#include <windows.h>

#include <optional>

#include "ui/cue_resources.h"
#include "ui/riff_wave.h"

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

// The format the device is opened in before any cue: the cues'.
std::span<const std::byte> cueFormat() {
  const std::optional<riff::WaveParts> wave = riff::waveParts(cueBlock(Cue::PassDoneCue));
  return wave ? wave->format : std::span<const std::byte>{};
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

std::vector<std::byte> cueSoundBlock(std::span<const std::span<const std::byte>> blocks) {
  return riff::joinWaveBlocks(blocks, kCueSilenceAfterMs);
}

CuePlayer::CuePlayer(std::unique_ptr<WaveOutput> output, uint32_t retryPeriodMs)
    : sound_(std::move(output), cueFormat(), retryPeriodMs) {}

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
  if (!sound.empty()) sound_.play(std::move(sound));
}
