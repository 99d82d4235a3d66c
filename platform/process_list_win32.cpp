#include "platform/process_list_win32.h"

#include <tlhelp32.h>

#include <string>
#include <string_view>

#include "platform/process_times.h"

namespace {

constexpr DWORD kHoldAccess = SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION;

std::string toUtf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

// The longest path the system gives, in characters.
constexpr DWORD kLongestPath = 32768;

// The file name of the process's image, without its directory.
std::optional<std::string> imageFileName(HANDLE process) {
  std::wstring path(kLongestPath, L'\0');
  DWORD length = kLongestPath;
  if (!QueryFullProcessImageNameW(process, 0, path.data(), &length)) return std::nullopt;
  const std::wstring_view full(path.data(), length);
  const size_t slash = full.find_last_of(L"\\/");
  return toUtf8(slash == std::wstring_view::npos ? full : full.substr(slash + 1));
}

}  // namespace

std::vector<ProcessRecord> Win32ProcessList::listProcesses() {
  std::vector<ProcessRecord> records;
  const WinHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return records;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry)) {
    records.push_back({static_cast<int32_t>(entry.th32ProcessID), toUtf8(entry.szExeFile), 0});
  }
  return records;
}

std::optional<ProcessRecord> Win32ProcessList::holdGame(int32_t pid) {
  game_.reset();
  WinHandle process(OpenProcess(kHoldAccess, FALSE, static_cast<DWORD>(pid)));
  if (!process) return std::nullopt;
  // Another program's handle keeps an exited process openable.
  if (WaitForSingleObject(process.get(), 0) != WAIT_TIMEOUT) return std::nullopt;
  std::optional<std::string> name = imageFileName(process.get());
  const std::optional<uint64_t> startTime = processStartTime(process.get());
  if (!name || !startTime) return std::nullopt;
  game_ = std::move(process);
  return ProcessRecord{pid, std::move(*name), *startTime};
}
