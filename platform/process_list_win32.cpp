#include "platform/process_list_win32.h"

#include <windows.h>
#include <tlhelp32.h>

#include "platform/process_times.h"
#include "platform/win_handle.h"

namespace {

std::string toUtf8(const wchar_t* wide) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return {};
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, narrow.data(), length, nullptr, nullptr);
  narrow.pop_back();  // the terminator the call wrote
  return narrow;
}

uint64_t startTimeOf(DWORD pid) {
  const WinHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process) return 0;
  return processStartTime(process.get()).value_or(0);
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
    records.push_back({static_cast<int32_t>(entry.th32ProcessID), toUtf8(entry.szExeFile),
                       startTimeOf(entry.th32ProcessID)});
  }
  return records;
}
