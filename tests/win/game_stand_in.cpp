// A stand-in for the game, run by the tests under the image name "nfs.dat".
//
// It sets up the memory of stand_in_layout.h, prints "ready" (or "error ...")
// on stdout, then answers commands read from stdin, one a line:
//   read ADDRESS   prints the byte it holds there (hex), or "none"
//   exit           ends the program; so does the end of stdin
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/win/stand_in_layout.h"

namespace {

void* at(uint32_t address) { return reinterpret_cast<void*>(static_cast<uintptr_t>(address)); }

bool commit(const stand_in::Piece& piece, DWORD type) {
  return VirtualAlloc(at(piece.base), piece.size, type, PAGE_READWRITE) == at(piece.base);
}

bool holds(uint32_t address) {
  MEMORY_BASIC_INFORMATION info{};
  return VirtualQuery(at(address), &info, sizeof info) != 0 && info.State == MEM_COMMIT;
}

int fail(const char* what) {
  std::printf("error %s %lu\n", what, GetLastError());
  std::fflush(stdout);
  return 1;
}

}  // namespace

int main() {
  if (VirtualAlloc(at(stand_in::kReservedBase), stand_in::kReservedEnd - stand_in::kReservedBase,
                   MEM_RESERVE, PAGE_NOACCESS) != at(stand_in::kReservedBase)) {
    return fail("reserve");
  }
  for (const stand_in::Piece& piece : stand_in::kPieces) {
    if (!commit(piece, MEM_COMMIT)) return fail("commit");
  }
  if (!commit(stand_in::kBelowHole, MEM_RESERVE | MEM_COMMIT)) return fail("below-hole");
  for (const stand_in::PlantedByte& planted : stand_in::kPlanted) {
    *static_cast<volatile uint8_t*>(at(planted.address)) = planted.value;
  }
  std::printf("ready\n");
  std::fflush(stdout);

  char line[128];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    if (std::strncmp(line, "exit", 4) == 0) break;
    unsigned long address = 0;
    if (std::sscanf(line, "read %lx", &address) == 1) {
      if (holds(address)) {
        std::printf("%02x\n", *static_cast<volatile uint8_t*>(at(address)));
      } else {
        std::printf("none\n");
      }
      std::fflush(stdout);
    }
  }
  return 0;
}
