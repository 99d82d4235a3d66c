#include "bench/replay/capture_memory.h"

#include <algorithm>
#include <cstring>

#include "bench/replay/race_script.h"

namespace replay {

namespace {

// Any non-null value; it is never dereferenced.
const GameHandle kHandle = reinterpret_cast<GameHandle>(uintptr_t{0x5EA1});

}  // namespace

CaptureMemory::CaptureMemory(const Frames& frames, FrameCursor& cursor, uint64_t startUs,
                             uint32_t nitroOffset, std::optional<uint32_t> copyOffset)
    : frames_(frames),
      cursor_(cursor),
      startUs_(startUs),
      nitroOffset_(nitroOffset),
      copyOffset_(copyOffset),
      nitro_(kFullNitro) {
  cursor_.moveTo(frames_.frameAt(startUs_));
}

std::optional<uint32_t> CaptureMemory::copyAddress() const {
  if (!copyOffset_) return std::nullopt;
  return kWindowAddress + *copyOffset_;
}

void CaptureMemory::setNow(int64_t ms) {
  const size_t frame = frames_.frameAt(startUs_ + static_cast<uint64_t>(ms) * 1000);
  if (frame == cursor_.frame()) return;
  cursor_.moveTo(frame);
  copyWritten_.reset();
  // The game has rewritten the bytes whose captured value moved.
  std::erase_if(written_, [&](const auto& entry) {
    return cursor_.bytes()[entry.first - kWindowAddress] != entry.second.captured;
  });
}

void CaptureMemory::useNitro() {
  if (nitro_ > 0) --nitro_;
  copyWritten_.reset();
}

void CaptureMemory::restartNitro() {
  nitro_ = kFullNitro;
  copyWritten_.reset();
}

uint8_t CaptureMemory::byteAt(uint32_t address) const {
  if (address < kWindowAddress || address - kWindowAddress >= frames_.windowSize()) return 0;
  const uint32_t offset = address - kWindowAddress;
  if (offset == nitroOffset_) return nitro_;
  if (copyOffset_ && offset == *copyOffset_) return copyWritten_.value_or(nitro_);
  const auto held = written_.find(address);
  if (held != written_.end()) return held->second.value;
  return cursor_.bytes()[offset];
}

GameHandle CaptureMemory::openGame(const ProcessRecord&) {
  ++costs_[slot_].opens;
  ++openHandles_;
  return kHandle;
}

void CaptureMemory::closeGame(GameHandle handle) {
  if (handle == kHandle && openHandles_ > 0) --openHandles_;
}

std::optional<uint8_t> CaptureMemory::readByte(GameHandle handle, int32_t address) {
  ++costs_[slot_].reads;
  ++costs_[slot_].bytes;
  const uint32_t at = static_cast<uint32_t>(address);
  if (handle != kHandle || at < kRegionBase || at >= kRegionEnd) return std::nullopt;
  return byteAt(at);
}

bool CaptureMemory::writeByte(GameHandle handle, int32_t address, uint8_t value) {
  ++costs_[slot_].writes;
  const uint32_t at = static_cast<uint32_t>(address);
  if (handle != kHandle || at < kRegionBase || at >= kRegionEnd) return false;
  if (at < kWindowAddress || at - kWindowAddress >= frames_.windowSize()) return true;
  const uint32_t offset = at - kWindowAddress;
  if (offset == nitroOffset_) {
    nitro_ = value;
    copyWritten_.reset();
  } else if (copyOffset_ && offset == *copyOffset_) {
    copyWritten_ = value;
  } else {
    written_[at] = {value, cursor_.bytes()[offset]};
  }
  return true;
}

size_t CaptureMemory::readBlock(GameHandle handle, uint32_t address, uint8_t* out, size_t size) {
  ++costs_[slot_].reads;
  costs_[slot_].bytes += static_cast<int64_t>(size);
  if (handle != kHandle || address < kRegionBase || address >= kRegionEnd) return 0;
  const size_t copied = std::min<size_t>(size, kRegionEnd - address);
  const uint32_t end = address + static_cast<uint32_t>(copied);
  // The window's bytes in one copy, the rest of the region as zeros, then the
  // bytes the game and the engine put over the capture.
  std::memset(out, 0, copied);
  const uint32_t windowEnd = kWindowAddress + frames_.windowSize();
  const uint32_t from = std::max(address, kWindowAddress), to = std::min(end, windowEnd);
  if (from < to) std::memcpy(out + (from - address), cursor_.bytes() + (from - kWindowAddress), to - from);
  auto patch = [&](uint32_t at) {
    if (at >= address && at < end) out[at - address] = byteAt(at);
  };
  patch(nitroAddress());
  if (copyOffset_) patch(kWindowAddress + *copyOffset_);
  for (auto held = written_.lower_bound(address); held != written_.end() && held->first < end; ++held) {
    patch(held->first);
  }
  return copied;
}

std::optional<MemoryRegion> CaptureMemory::queryRegion(GameHandle handle, uint32_t address) {
  ++costs_[slot_].queries;
  if (handle != kHandle || address >= kAddressSpaceEnd) return std::nullopt;
  if (address < kRegionBase) return MemoryRegion{0, kRegionBase, false, false};
  if (address < kRegionEnd) return MemoryRegion{kRegionBase, kRegionEnd - kRegionBase, true, true};
  return MemoryRegion{kRegionEnd, kAddressSpaceEnd - kRegionEnd, false, false};
}

}  // namespace replay
