#include "tests/e2e/pid_reuse.h"

#include <cstdio>
#include <string>

#include "platform/win_handle.h"
#include "tests/support/identifier_cycling.h"

namespace {

constexpr int kMaxAttempts = 8;
constexpr long kMaxSpinsPerPhase = 50000;
constexpr DWORD kVictimGraceMs = 15000;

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
    if (const char* failure = makeNextIdentifier(pid, kMaxSpinsPerPhase, outcome.spins)) {
      outcome.failure = failure;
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
