#include "tests/support/console_stand_in.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "tests/support/linux_syscall.h"
#include "tests/support/stand_in_memory.h"

namespace stand_in {

namespace {

constexpr DWORD kFrameMs = 16;

struct Commands {
  const StandInMemory& memory;
  std::atomic<bool> stop{false};
};

DWORD WINAPI answerCommands(void* context) {
  auto& commands = *static_cast<Commands*>(context);
  char line[128];
  while (std::fgets(line, sizeof line, stdin) != nullptr && std::strncmp(line, "exit", 4) != 0) {
    unsigned long address = 0;
    if (std::sscanf(line, "read %lx", &address) != 1) continue;
    if (commands.memory.holds(address)) {
      std::printf("%02x\n", commands.memory.byteAt(address));
    } else {
      std::printf("none\n");
    }
    std::fflush(stdout);
  }
  commands.stop.store(true);
  return 0;
}

int fail(const std::string& what) {
  std::printf("error %s\n", what.c_str());
  std::fflush(stdout);
  return 1;
}

}  // namespace

int runConsoleStandIn(const Layout& layout) {
  const StandInMemory memory(layout);
  if (!memory.ok()) return fail(memory.failure());
  std::printf("ready %lu %ld\n", GetCurrentProcessId(), linuxSyscall(kLinuxGetpid));
  std::fflush(stdout);

  // The commands have a thread of their own, made after the layout is in
  // place, so that its stack cannot take an address the layout asks for.
  Commands commands{memory};
  HANDLE reader = CreateThread(nullptr, 0, answerCommands, &commands, 0, nullptr);
  if (reader == nullptr) return fail("thread " + std::to_string(GetLastError()));
  // The frame counter lives on this thread's stack, outside every layout's
  // scanned range, so every read of the pieces sees the same bytes.
  volatile uint32_t frames = 0;
  while (!commands.stop.load()) {
    frames = frames + 1;
    Sleep(kFrameMs);
  }
  WaitForSingleObject(reader, INFINITE);
  CloseHandle(reader);
  return 0;
}

}  // namespace stand_in
