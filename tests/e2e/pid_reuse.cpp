#include "tests/e2e/pid_reuse.h"

#include <cstdio>
#include <string>

#include "platform/win_handle.h"

namespace {

constexpr int kMaxAttempts = 8;
constexpr long kMaxSpinsPerPhase = 50000;
constexpr SIZE_T kSpinStack = 64 * 1024;
constexpr DWORD kVictimGraceMs = 15000;

DWORD WINAPI doNothing(void*) { return 0; }

// Creates a thread, waits for its end and closes it; returns its identifier.
DWORD spin() {
  DWORD id = 0;
  WinHandle thread(CreateThread(nullptr, kSpinStack, doNothing, nullptr,
                                STACK_SIZE_PARAM_IS_A_RESERVATION, &id));
  if (!thread) return 0;
  WaitForSingleObject(thread.get(), INFINITE);
  return id;  // free again once the handle is closed
}

// Spins until a thread gets `wanted`; gives the identifier handed out just
// before it through `before`.
bool spinUntil(DWORD wanted, DWORD& before, long& spins) {
  DWORD previous = 0;
  for (long i = 0; i < kMaxSpinsPerPhase; ++i) {
    DWORD id = spin();
    ++spins;
    if (id == wanted) {
      before = previous;
      return true;
    }
    previous = id;
  }
  return false;
}

std::wstring victimCommandLine(const Victim& victim) {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  wchar_t line[MAX_PATH + 64];
  std::swprintf(line, MAX_PATH + 64, L"\"%ls\" victim 0x%08lx %lu", self,
                static_cast<unsigned long>(victim.address), static_cast<unsigned long>(victim.watchMs));
  return line;
}

}  // namespace

ReuseOutcome runVictimUnderPid(DWORD pid, const Victim& victim) {
  ReuseOutcome outcome;
  std::wstring commandLine = victimCommandLine(victim);
  while (outcome.attempts < kMaxAttempts) {
    ++outcome.attempts;
    DWORD before = 0, ignored = 0;
    if (!spinUntil(pid, before, outcome.spins)) {
      outcome.failure = "no thread was given the identifier: another process holds it";
      return outcome;
    }
    // `before` is 0 when the identifier came up on the first thread; then
    // there is no turn to wait for and the attempt is left to chance.
    if (before != 0 && !spinUntil(before, ignored, outcome.spins)) {
      outcome.failure = "the identifier handed out before it never came up again";
      return outcome;
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
      outcome.failure = "CreateProcess failed: " + std::to_string(GetLastError());
      return outcome;
    }
    WinHandle victimThread(process.hThread);
    WinHandle victimProcess(process.hProcess);
    if (process.dwProcessId != pid) {
      // Another process took an identifier in between; the old one is still free.
      TerminateProcess(victimProcess.get(), 1);
      WaitForSingleObject(victimProcess.get(), INFINITE);
      continue;
    }
    outcome.reused = true;
    if (WaitForSingleObject(victimProcess.get(), victim.watchMs + kVictimGraceMs) != WAIT_OBJECT_0) {
      TerminateProcess(victimProcess.get(), 1);
      outcome.failure = "the victim did not end";
    }
    GetExitCodeProcess(victimProcess.get(), &outcome.victimExit);
    return outcome;
  }
  outcome.failure = "every created process got another identifier";
  return outcome;
}
