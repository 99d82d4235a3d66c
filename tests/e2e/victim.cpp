#include "tests/e2e/victim.h"

#include <windows.h>

namespace {
constexpr uint32_t kReservationMask = ~0xFFFFu;
constexpr DWORD kPollMs = 5;
}  // namespace

unsigned runVictim(uint32_t address, unsigned watchMs) {
  void* base = reinterpret_cast<void*>(static_cast<uintptr_t>(address & kReservationMask));
  if (VirtualAlloc(base, 0x10000, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE) != base) {
    return kVictimNoMemory;
  }
  auto* watched = reinterpret_cast<volatile uint8_t*>(static_cast<uintptr_t>(address));
  *watched = 0;
  DWORD start = GetTickCount();
  while (GetTickCount() - start < watchMs) {
    if (*watched != 0) return kVictimWrittenBase + *watched;
    Sleep(kPollMs);
  }
  return kVictimUntouched;
}
