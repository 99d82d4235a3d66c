#include "platform/game_memory_win32.h"

#include <windows.h>

#include <algorithm>

#include "platform/process_times.h"
#include "platform/win_handle.h"

namespace {

// What the passes and the lock use, and no more: reading and writing memory,
// asking how it is laid out (VirtualQueryEx) and the creation time. A game
// run as administrator refuses it to a program that is not.
constexpr DWORD kGameAccess =
    PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_VM_OPERATION | PROCESS_QUERY_INFORMATION;

// Addresses are 32-bit values of the game's address space.
const void* remote(uint32_t address) {
  return reinterpret_cast<const void*>(static_cast<uintptr_t>(address));
}

}  // namespace

GameHandle Win32GameMemory::openGame(const ProcessRecord& game) {
  WinHandle process(OpenProcess(kGameAccess, FALSE, static_cast<DWORD>(game.pid)));
  if (!process) return nullptr;
  const std::optional<uint64_t> startTime = processStartTime(process.get());
  if (!startTime || *startTime != game.startTime) return nullptr;
  return process.release();
}

std::optional<uint8_t> Win32GameMemory::readByte(GameHandle handle, int32_t address) {
  uint8_t byte = 0;
  if (!ReadProcessMemory(handle, remote(static_cast<uint32_t>(address)), &byte, 1, nullptr)) {
    return std::nullopt;
  }
  return byte;
}

bool Win32GameMemory::writeByte(GameHandle handle, int32_t address, uint8_t value) {
  return WriteProcessMemory(handle, const_cast<void*>(remote(static_cast<uint32_t>(address))),
                            &value, 1, nullptr) != 0;
}

void Win32GameMemory::closeGame(GameHandle handle) {
  if (handle != nullptr) CloseHandle(handle);
}

size_t Win32GameMemory::readBlock(GameHandle handle, uint32_t address, uint8_t* out, size_t size) {
  // A span never runs past the top of the 32-bit address space.
  size = static_cast<size_t>(std::min<uint64_t>(size, (uint64_t{1} << 32) - address));
  SIZE_T copied = 0;
  // Windows may fail with a partial copy and still report the leading bytes it
  // copied; Wine fails such a span as a whole and reports 0. Both are honest.
  ReadProcessMemory(handle, remote(address), out, size, &copied);
  return std::min<size_t>(copied, size);
}

std::optional<MemoryRegion> Win32GameMemory::queryRegion(GameHandle handle, uint32_t address) {
  MEMORY_BASIC_INFORMATION info{};
  if (VirtualQueryEx(handle, remote(address), &info, sizeof info) == 0) {
    return std::nullopt;
  }
  const bool committed = info.State == MEM_COMMIT;
  const DWORD access = info.Protect & 0xFF;
  const bool readable = committed && access != 0 && access != PAGE_NOACCESS &&
                        (info.Protect & PAGE_GUARD) == 0;
  return MemoryRegion{static_cast<uint32_t>(reinterpret_cast<uintptr_t>(info.BaseAddress)),
                      static_cast<uint32_t>(info.RegionSize), committed, readable};
}
