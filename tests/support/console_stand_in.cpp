#include "tests/support/console_stand_in.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "tests/support/linux_syscall.h"
#include "tests/support/process_access.h"
#include "tests/support/ready_line.h"
#include "tests/support/stand_in_memory.h"

namespace stand_in {

namespace {

constexpr DWORD kFrameMs = 16;

struct Commands {
  StandInMemory& memory;
  std::atomic<bool> stop{false};
};

void answer(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
}

void answerError(long code) {
  std::printf("error %ld\n", code);
  std::fflush(stdout);
}

void answerCommand(StandInMemory& memory, const char* line) {
  unsigned long address = 0, value = 0;
  char sddl[100];
  if (std::sscanf(line, "read %lx", &address) == 1) {
    if (memory.holds(address)) {
      std::printf("%02x\n", memory.byteAt(address));
      std::fflush(stdout);
    } else {
      answer("none");
    }
  } else if (std::sscanf(line, "write %lx %lx", &address, &value) == 2) {
    answer(memory.setByte(address, static_cast<uint8_t>(value)) ? "ok" : "none");
  } else if (std::sscanf(line, "unmap %lx", &address) == 1) {
    if (const long error = memory.unmapPage(address); error != 0) {
      answerError(error);
    } else {
      answer("ok");
    }
  } else if (std::sscanf(line, "access %99s", sddl) == 1) {
    if (const DWORD error = setOwnAccess(sddl); error != 0) {
      answerError(static_cast<long>(error));
    } else {
      answer("ok");
    }
  }
}

DWORD WINAPI answerCommands(void* context) {
  auto& commands = *static_cast<Commands*>(context);
  char line[128];
  while (std::fgets(line, sizeof line, stdin) != nullptr && std::strncmp(line, "exit", 4) != 0) {
    answerCommand(commands.memory, line);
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
  StandInMemory memory(layout);
  if (!memory.ok()) return fail(memory.failure());
  if (const std::optional<std::string> access = startAccessFromCommandLine()) {
    if (const DWORD error = setOwnAccess(*access); error != 0) {
      return fail("access " + std::to_string(error));
    }
  }
  std::printf(kReadyLineFormat, GetCurrentProcessId(), linuxSyscall(kLinuxGetpid));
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
