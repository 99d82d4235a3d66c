#include "bench/win/replay_timeline.h"

#include <windows.h>

#include <cstring>

namespace replay_game {

ReplayTimeline::ReplayTimeline(const capture::Capture& capture, const replay::Search& search)
    : capture_(capture), search_(search), shadow_(capture.header.windowSize) {}

uint8_t* ReplayTimeline::window() const {
  return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(kWindowAddress));
}

bool ReplayTimeline::planted(uint32_t offset) const {
  return offset == search_.nitroOffset || (search_.copyOffset && offset == *search_.copyOffset);
}

bool commitRegion(unsigned long& error) {
  void* at = reinterpret_cast<void*>(static_cast<uintptr_t>(kRegionBase));
  if (VirtualAlloc(at, kRegionSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE) == at) return true;
  error = GetLastError();
  return false;
}

void ReplayTimeline::start() {
  // The frame the search starts in: the last at or before its start.
  while (nextFrame_ < capture_.frames.size() && capture_.frames[nextFrame_].timeUs <= search_.startUs) {
    for (const capture::Run& run : capture_.frames[nextFrame_].runs) {
      std::memcpy(shadow_.data() + run.offset, run.bytes.data(), run.bytes.size());
    }
    ++nextFrame_;
  }
  std::memcpy(window(), shadow_.data(), shadow_.size());
  putNitro(replay::kFullNitro);
}

void ReplayTimeline::putNitro(uint8_t value) {
  window()[search_.nitroOffset] = value;
  if (search_.copyOffset) window()[*search_.copyOffset] = value;
  lastPut_ = value;
}

uint8_t ReplayTimeline::nitro() const {
  return *static_cast<volatile uint8_t*>(window() + search_.nitroOffset);
}

void ReplayTimeline::noticeOutsideWrite() {
  const uint8_t now = nitro();
  if (now == lastPut_) return;
  if (now == replay::kFullNitro && lastPut_ < replay::kFullNitro) ++restores_;
  lastPut_ = now;
}

void ReplayTimeline::runUntil(int64_t ms) {
  const uint64_t until = search_.startUs + static_cast<uint64_t>(ms) * 1000;
  for (;;) {
    const bool frameDue = nextFrame_ < capture_.frames.size() && capture_.frames[nextFrame_].timeUs <= until;
    const bool eventDue = nextEvent_ < search_.events.size() && search_.events[nextEvent_].timeMs <= ms;
    noticeOutsideWrite();
    if (!frameDue && !eventDue) break;
    // A frame and an event at the same moment: the frame first, as the
    // native replay's clock moves the frame before the script acts.
    const bool frameFirst =
        frameDue && (!eventDue || capture_.frames[nextFrame_].timeUs <=
                                      search_.startUs + static_cast<uint64_t>(search_.events[nextEvent_].timeMs) * 1000);
    if (frameFirst) {
      uint8_t* bytes = window();
      for (const capture::Run& run : capture_.frames[nextFrame_++].runs) {
        for (size_t i = 0; i < run.bytes.size(); ++i) {
          const uint32_t offset = run.offset + static_cast<uint32_t>(i);
          if (shadow_[offset] == run.bytes[i]) continue;
          shadow_[offset] = run.bytes[i];
          if (!planted(offset)) bytes[offset] = run.bytes[i];
        }
      }
      // The game refreshes the copy from the count every frame.
      putNitro(nitro());
    } else {
      const uint8_t now = nitro();
      if (search_.events[nextEvent_++].kind == replay::EventKind::Use) {
        putNitro(now > 0 ? now - 1 : 0);
      } else {
        putNitro(replay::kFullNitro);
      }
    }
  }
}

size_t ReplayTimeline::foreignBytes(uint32_t* firstAddress) const {
  size_t count = 0;
  const uint8_t* bytes = window();
  for (uint32_t offset = 0; offset < shadow_.size(); ++offset) {
    if (bytes[offset] == shadow_[offset] || planted(offset)) continue;
    if (count++ == 0 && firstAddress != nullptr) *firstAddress = kWindowAddress + offset;
  }
  return count;
}

}  // namespace replay_game
