#include "tests/support/stand_in_memory.h"

#include <windows.h>

#include <cstring>

#include "tests/support/linux_syscall.h"
#include "tests/support/scanned_range.h"

namespace stand_in {

namespace {

void* at(uint32_t address) { return reinterpret_cast<void*>(static_cast<uintptr_t>(address)); }

volatile uint8_t* byteRef(uint32_t address) { return static_cast<volatile uint8_t*>(at(address)); }

bool inside(const Span& span, uint32_t address) {
  return address >= span.base && address - span.base < span.size;
}

bool inside(const std::optional<Span>& outer, const Piece& piece) {
  return outer && piece.base >= outer->base && piece.base + piece.reservedSize <= outer->end();
}

}  // namespace

StandInMemory::StandInMemory(const Layout& layout)
    : pieces_(layout.pieces.begin(), layout.pieces.end()),
      offLimits_(layout.holes.begin(), layout.holes.end()),
      counter_(layout.counter),
      prng_(layout.seed),
      wordSeed_(static_cast<uint32_t>(layout.seed)) {
  offLimits_.insert(offLimits_.end(), layout.noAccess.begin(), layout.noAccess.end());
  offLimits_.insert(offLimits_.end(), layout.guard.begin(), layout.guard.end());
  offLimits_.insert(offLimits_.end(), layout.readOnly.begin(), layout.readOnly.end());
  build(layout);
}

bool StandInMemory::fail(const char* step) {
  failure_ = std::string(step) + " " + std::to_string(GetLastError());
  return false;
}

bool StandInMemory::build(const Layout& layout) {
  if (layout.reservation && VirtualAlloc(at(layout.reservation->base), layout.reservation->size,
                                         MEM_RESERVE, PAGE_NOACCESS) != at(layout.reservation->base)) {
    return fail("reserve");
  }
  for (const Piece& piece : pieces_) {
    if (!inside(layout.reservation, piece) &&
        VirtualAlloc(at(piece.base), piece.reservedSize, MEM_RESERVE, PAGE_READWRITE) != at(piece.base)) {
      return fail("reserve-piece");
    }
    if (VirtualAlloc(at(piece.base), piece.committedSize, MEM_COMMIT, PAGE_READWRITE) != at(piece.base)) {
      return fail("commit");
    }
    committedBytes_ += piece.committedSize;
  }
  fill(layout.fill);
  for (const PlantedByte& planted : layout.planted) *byteRef(planted.address) = planted.value;
  if (counter_) placeCounter();
  for (const Span& span : layout.executable) {
    DWORD old = 0;
    if (!VirtualProtect(at(span.base), span.size, PAGE_EXECUTE_READWRITE, &old)) return fail("protect");
  }
  const struct {
    std::span<const Span> spans;
    DWORD protection;
  } protections[] = {{layout.readOnly, PAGE_READONLY},
                     {layout.noAccess, PAGE_NOACCESS},
                     {layout.guard, PAGE_READWRITE | PAGE_GUARD}};
  for (const auto& [spans, protection] : protections) {
    for (const Span& span : spans) {
      DWORD old = 0;
      if (!VirtualProtect(at(span.base), span.size, protection, &old)) return fail("protect");
    }
  }
  for (const Span& hole : layout.holes) {
    if (linuxSyscall(kLinuxMunmap, static_cast<long>(hole.base), static_cast<long>(hole.size)) != 0) {
      return fail("munmap");
    }
  }
  return true;
}

void StandInMemory::fill(Fill kind) {
  switch (kind) {
    case Fill::Zeros:
      return;
    case Fill::Decoys:
      for (uint32_t i = 0; i < committedBytes_; ++i) *byteRef(addressOfIndex(i)) = decoyByte();
      return;
    case Fill::GameWords: {
      // A linear congruential stream, word by word through the pieces in order.
      auto next = [this] {
        wordSeed_ = wordSeed_ * 1664525u + 1013904223u;
        return wordSeed_ >> 8;
      };
      for (const Piece& piece : pieces_) {
        auto* words = static_cast<uint32_t*>(at(piece.base));
        for (uint32_t i = 0; i < piece.committedSize / 4; ++i) {
          const uint32_t kind = next() % 10;
          uint32_t word = 0;
          if (kind >= 4 && kind < 6) {
            word = next() % 16;
          } else if (kind >= 6 && kind < 8) {
            const float value = static_cast<float>(next() % 200000) / 100.0f - 1000.0f;
            std::memcpy(&word, &value, sizeof word);
          } else if (kind >= 8) {
            word = scanned::kBase + (next() % scanned::kBytes & ~3u);
          }
          words[i] = word;
        }
      }
      return;
    }
  }
}

void StandInMemory::placeCounter() {
  auto draw = [this] {
    uint32_t address;
    do {
      address = addressOfIndex(prng_.below(committedBytes_));
    } while (address < counter_->first || address > counter_->last || offLimits(address));
    return address;
  };
  nitroAddress_ = draw();
  *byteRef(nitroAddress_) = counter_->full;
  if (!counter_->copy) return;
  do {
    copyAddress_ = draw();
  } while (copyAddress_ == nitroAddress_);
  *byteRef(copyAddress_) = counter_->full;
}

bool StandInMemory::offLimits(uint32_t address) const {
  for (const Span& span : offLimits_) {
    if (inside(span, address)) return true;
  }
  return false;
}

bool StandInMemory::holds(uint32_t address) const {
  if (offLimits(address)) return false;
  MEMORY_BASIC_INFORMATION info{};
  return VirtualQuery(at(address), &info, sizeof info) != 0 && info.State == MEM_COMMIT;
}

uint8_t StandInMemory::byteAt(uint32_t address) const { return *byteRef(address); }

int StandInMemory::readCopy() const {
  return copyAddress_ != 0 && ok() && !offLimits(copyAddress_) ? *byteRef(copyAddress_) : -1;
}

int StandInMemory::readNitro() const {
  return counter_ && ok() && !offLimits(nitroAddress_) ? *byteRef(nitroAddress_) : -1;
}

int StandInMemory::useNitro() {
  const int now = readNitro();
  if (now <= 0) return now;
  setNitro(now - 1);
  // The count it put, not a reread: a lock may write the byte back while the
  // other bytes churn.
  return now - 1;
}

int StandInMemory::refill() {
  if (readNitro() < 0) return -1;
  setNitro(counter_->full);
  return counter_->full;  // as useNitro: the count it put
}

int StandInMemory::putNitro(uint8_t value) {
  if (counter_ && ok()) setByte(nitroAddress_, value);
  return readNitro();
}

int StandInMemory::unmapNitroPage() {
  if (counter_ && ok()) unmapPage(nitroAddress_);
  return readNitro();
}

bool StandInMemory::setByte(uint32_t address, uint8_t value) {
  if (!holds(address)) return false;
  *byteRef(address) = value;
  return true;
}

long StandInMemory::unmapPage(uint32_t address) {
  const uint32_t page = address & ~uint32_t{0xFFF};
  // Off limits first: the game's own reads and churn must never touch it.
  offLimits_.push_back({page, 0x1000});
  return -linuxSyscall(kLinuxMunmap, static_cast<long>(page), 0x1000);
}

void StandInMemory::setNitro(int value) {
  if (!counter_ || !ok() || offLimits(nitroAddress_)) return;
  *byteRef(nitroAddress_) = static_cast<uint8_t>(value);
  if (copyAddress_ != 0 && !copyDetached_ && !counter_->copyEachFrame) {
    *byteRef(copyAddress_) = static_cast<uint8_t>(value);
  }
  churn();
}

void StandInMemory::refreshCopy() {
  if (copyAddress_ == 0 || copyDetached_ || !counter_->copyEachFrame || readNitro() < 0) return;
  *byteRef(copyAddress_) = *byteRef(nitroAddress_);
}

void StandInMemory::churn() {
  const uint32_t rewrites = committedBytes_ / 100 * counter_->churnPercent;
  for (uint32_t i = 0; i < rewrites; ++i) {
    const uint32_t address = addressOfIndex(prng_.below(committedBytes_));
    if (address != nitroAddress_ && address != copyAddress_ && !offLimits(address)) {
      *byteRef(address) = decoyByte();
    }
  }
}

uint32_t StandInMemory::addressOfIndex(uint32_t index) const {
  for (const Piece& piece : pieces_) {
    if (index < piece.committedSize) return piece.base + index;
    index -= piece.committedSize;
  }
  return 0;  // not reached for index < committedBytes_
}

uint8_t StandInMemory::decoyByte() {
  const uint32_t roll = prng_.below(100);
  if (roll < 40) return 0;
  if (roll < 53) return 1;
  if (roll < 66) return 2;
  if (roll < 79) return 3;
  return static_cast<uint8_t>(4 + prng_.below(252));
}

}  // namespace stand_in
