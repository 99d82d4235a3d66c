#include "ui/cues.h"

#include <windows.h>
#include <mmsystem.h>

#include "ui/cue_resources.h"

namespace {

int resourceIdOf(Cue cue) {
  switch (cue) {
    case Cue::PassDoneCue:
      return IDR_PASS_DONE_CUE;
    case Cue::LockedCue:
      return IDR_LOCKED_CUE;
  }
  return 0;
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

void playCue(Cue cue) {
  const std::span<const std::byte> block = cueBlock(cue);
  if (block.empty()) return;
  // The block stays mapped for the program's lifetime, so the asynchronous
  // player may keep reading it after this returns.
  PlaySoundW(reinterpret_cast<LPCWSTR>(block.data()), nullptr,
             SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
}
