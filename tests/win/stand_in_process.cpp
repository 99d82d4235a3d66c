#include "tests/win/stand_in_process.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "tests/support/ready_line.h"

namespace {

constexpr DWORD kStartTimeoutMs = 20000;
constexpr DWORD kAnswerTimeoutMs = 5000;
constexpr DWORD kExitTimeoutMs = 5000;

std::wstring standInPath() {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self);
  path.erase(path.find_last_of(L"\\/") + 1);
  return path + L"nfs.dat";
}

}  // namespace

StandInProcess::StandInProcess(const std::wstring& arguments) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE childIn = nullptr, ourIn = nullptr, childOut = nullptr, ourOut = nullptr;
  if (!CreatePipe(&childIn, &ourOut, &inherit, 0) || !CreatePipe(&ourIn, &childOut, &inherit, 0)) {
    failure_ = "CreatePipe failed";
    return;
  }
  const WinHandle childStdin(childIn), childStdout(childOut);
  toStandIn_.reset(ourOut);
  fromStandIn_.reset(ourIn);
  SetHandleInformation(ourOut, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(ourIn, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = childIn;
  startup.hStdOutput = childOut;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION info{};
  std::wstring path = standInPath();
  std::wstring commandLine = L"\"" + path + L"\"";
  if (!arguments.empty()) commandLine += L" " + arguments;
  if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      nullptr, &startup, &info)) {
    failure_ = "CreateProcessW of nfs.dat failed, error " + std::to_string(GetLastError());
    return;
  }
  CloseHandle(info.hThread);
  process_.reset(info.hProcess);
  pid_ = info.dwProcessId;

  const std::optional<std::string> line = readLine(kStartTimeoutMs);
  if (!line) {
    failure_ = "the stand-in did not report ready within " + std::to_string(kStartTimeoutMs) + " ms";
  } else if (const std::optional<stand_in::ReadyLine> ready = stand_in::parseReadyLine(*line); !ready) {
    failure_ = "the stand-in reported: " + *line;
  } else if (ready->windowsPid != pid_) {
    failure_ = "the stand-in reported ready as pid " + std::to_string(ready->windowsPid) + ", not " +
               std::to_string(pid_);
  }
}

StandInProcess::~StandInProcess() {
  if (process_ && !stop()) TerminateProcess(process_.get(), 1);
}

bool StandInProcess::send(const std::string& line) {
  const std::string text = line + "\n";
  DWORD written = 0;
  return toStandIn_ && WriteFile(toStandIn_.get(), text.data(), static_cast<DWORD>(text.size()),
                                 &written, nullptr) &&
         written == text.size();
}

std::optional<std::string> StandInProcess::readLine(DWORD timeoutMs) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    const size_t end = received_.find('\n');
    if (end != std::string::npos) {
      std::string line = received_.substr(0, end);
      received_.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    DWORD available = 0;
    if (!PeekNamedPipe(fromStandIn_.get(), nullptr, 0, nullptr, &available, nullptr)) {
      return std::nullopt;  // the stand-in has gone
    }
    if (available > 0) {
      std::string chunk(available, '\0');
      DWORD got = 0;
      if (!ReadFile(fromStandIn_.get(), chunk.data(), available, &got, nullptr)) return std::nullopt;
      received_.append(chunk, 0, got);
      continue;
    }
    if (GetTickCount64() >= deadline) return std::nullopt;
    Sleep(5);
  }
}

std::optional<uint8_t> StandInProcess::reportedByte(uint32_t address) {
  char command[32];
  std::snprintf(command, sizeof command, "read %08x", static_cast<unsigned>(address));
  if (!send(command)) return std::nullopt;
  const std::optional<std::string> answer = readLine(kAnswerTimeoutMs);
  if (!answer || *answer == "none") return std::nullopt;
  return static_cast<uint8_t>(std::strtoul(answer->c_str(), nullptr, 16));
}

bool StandInProcess::command(const std::string& line) {
  if (!send(line)) return false;
  const std::optional<std::string> answer = readLine(kAnswerTimeoutMs);
  return answer == "ok";
}

bool StandInProcess::putByte(uint32_t address, uint8_t value) {
  char line[40];
  std::snprintf(line, sizeof line, "write %08x %02x", static_cast<unsigned>(address), unsigned{value});
  return command(line);
}

bool StandInProcess::unmapPage(uint32_t address) {
  char line[32];
  std::snprintf(line, sizeof line, "unmap %08x", static_cast<unsigned>(address));
  return command(line);
}

bool StandInProcess::setAccess(const std::string& sddl) { return command("access " + sddl); }

bool StandInProcess::stop() {
  if (!process_) return true;
  send("exit");
  toStandIn_.reset();
  if (WaitForSingleObject(process_.get(), kExitTimeoutMs) != WAIT_OBJECT_0) return false;
  process_.reset();
  return true;
}

std::optional<ProcessRecord> listedProcess(ProcessList& processes, DWORD pid) {
  const int32_t wanted = static_cast<int32_t>(pid);
  for (const ProcessRecord& entry : processes.listProcesses()) {
    if (entry.pid != wanted) continue;
    std::optional<ProcessRecord> held = processes.holdGame(wanted);
    processes.releaseGame();
    if (held && held->exeName == entry.exeName) return held;
    return std::nullopt;
  }
  return std::nullopt;
}
