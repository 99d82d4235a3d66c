// The benchmark's stand-in for a running game.
//
//   bench_target [holes]
// Commits the pieces of bench_layout.h, fills them with bytes like a game's
// data (zeros, small counters, floats, pointers), and with "holes" also takes
// the stretches kHoles away from the Linux side. Then it prints
// "ready WINPID LINUXPID" and runs a frame loop until stdin ends or says "exit".
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "bench/win/bench_layout.h"

namespace {

void* at(uint32_t address) { return reinterpret_cast<void*>(static_cast<uintptr_t>(address)); }

// Wine runs this program as an ordinary Linux process, so the Linux system
// call gate answers it directly. Neither result is reachable through Win32:
// Wine keeps freed and decommitted memory mapped (it reads as zeros), and the
// peer scanner needs the Linux process id.
long linuxSyscall(long number, long first = 0, long second = 0) {
  long result;
  asm volatile("int $0x80" : "=a"(result) : "a"(number), "b"(first), "c"(second) : "memory");
  return result;
}
constexpr long kLinuxGetpid = 20;
constexpr long kLinuxMunmap = 91;

// Word by word: 40 % zero, 20 % a small counter, 20 % a float, 20 % a pointer
// into the range. Deterministic, so every run scans the same bytes.
void fillLikeGame(uint32_t base, uint32_t size, uint32_t& seed) {
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  uint32_t* words = static_cast<uint32_t*>(at(base));
  for (uint32_t i = 0; i < size / 4; ++i) {
    const uint32_t kind = next() % 10;
    uint32_t word = 0;
    if (kind >= 4 && kind < 6) {
      word = next() % 16;
    } else if (kind >= 6 && kind < 8) {
      const float value = static_cast<float>(next() % 200000) / 100.0f - 1000.0f;
      std::memcpy(&word, &value, sizeof word);
    } else if (kind >= 8) {
      word = 0x02830000 + (next() % 0x7D0000 & ~3u);
    }
    words[i] = word;
  }
}

DWORD WINAPI watchInput(void* stop) {
  char line[64];
  while (std::fgets(line, sizeof line, stdin) != nullptr && std::strncmp(line, "exit", 4) != 0) {
  }
  static_cast<std::atomic<bool>*>(stop)->store(true);
  return 0;
}

int fail(const char* what) {
  std::printf("error %s %lu\n", what, GetLastError());
  std::fflush(stdout);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool withHoles = argc > 1 && std::strcmp(argv[1], "holes") == 0;
  uint32_t seed = 12345;
  for (const bench::Piece& piece : bench::kPieces) {
    if (VirtualAlloc(at(piece.base), piece.size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE) !=
        at(piece.base)) {
      return fail("commit");
    }
    fillLikeGame(piece.base, piece.size, seed);
  }
  const bench::Piece& split = bench::kPieces[2];
  DWORD old = 0;
  if (!VirtualProtect(at(bench::kExecutableFrom), split.base + split.size - bench::kExecutableFrom,
                      PAGE_EXECUTE_READWRITE, &old)) {
    return fail("protect");
  }
  if (withHoles) {
    for (const bench::Piece& hole : bench::kHoles) {
      if (linuxSyscall(kLinuxMunmap, static_cast<long>(hole.base), static_cast<long>(hole.size)) !=
          0) {
        return fail("munmap");
      }
    }
  }
  std::printf("ready %lu %ld\n", GetCurrentProcessId(), linuxSyscall(kLinuxGetpid));
  std::fflush(stdout);

  std::atomic<bool> stop{false};
  HANDLE watcher = CreateThread(nullptr, 0, watchInput, &stop, 0, nullptr);
  if (watcher == nullptr) return fail("thread");
  // About 60 frames a second, as a game runs. The counter lives on the stack,
  // outside the scanned range, so every read of the pieces sees the same bytes.
  volatile uint32_t frames = 0;
  while (!stop.load()) {
    frames = frames + 1;
    Sleep(16);
  }
  WaitForSingleObject(watcher, INFINITE);
  CloseHandle(watcher);
  return 0;
}
