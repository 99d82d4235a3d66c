#include "platform/process_times.h"

std::optional<uint64_t> processStartTime(HANDLE process) {
  FILETIME creation{}, exit{}, kernel{}, user{};
  if (!GetProcessTimes(process, &creation, &exit, &kernel, &user)) return std::nullopt;
  return (uint64_t{creation.dwHighDateTime} << 32) | creation.dwLowDateTime;
}
