// The creation time of a process, the part of its identity that a later
// process handed the same identifier cannot share.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

// process needs PROCESS_QUERY_LIMITED_INFORMATION (or more). The value is the
// creation FILETIME as one 64-bit count; nullopt when the system will not say.
std::optional<uint64_t> processStartTime(HANDLE process);
