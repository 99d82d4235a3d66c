#include "tests/e2e/pid_reuse.h"

#include <cstdio>
#include <string>

#include "platform/win_handle.h"
#include "tests/support/identifier_cycling.h"

namespace {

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
  WinHandle victimProcess;
  std::string startFailure;
  const HandOver handOver = handIdentifierTo(pid, [&] {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
      startFailure = "CreateProcess failed: " + std::to_string(GetLastError());
      return Started::NotAtAll;
    }
    const WinHandle victimThread(process.hThread);
    victimProcess.reset(process.hProcess);
    if (process.dwProcessId != pid) {
      TerminateProcess(victimProcess.get(), 1);
      WaitForSingleObject(victimProcess.get(), INFINITE);
      victimProcess.reset();
      return Started::WithAnother;
    }
    return Started::WithTheIdentifier;
  });
  outcome.attempts = handOver.attempts;
  outcome.spins = handOver.threads;
  if (!handOver.handedOver) {
    outcome.failure = startFailure.empty() ? handOver.failure : startFailure;
    return outcome;
  }
  outcome.reused = true;
  if (WaitForSingleObject(victimProcess.get(), victim.watchMs + kVictimGraceMs) != WAIT_OBJECT_0) {
    TerminateProcess(victimProcess.get(), 1);
    outcome.failure = "the victim did not end";
  }
  GetExitCodeProcess(victimProcess.get(), &outcome.victimExit);
  return outcome;
}
