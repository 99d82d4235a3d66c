// What other processes may do to this one: a stand-in game that sets the
// access list on its own process object looks, to a program of an ordinary
// user, like a game run as administrator. Wine honours the list as Windows
// does.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace stand_in {

// Others may only list the process: name it, read its creation time and wait
// for its exit (PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE). Opening it
// to read or write its memory, or to query it fully, fails with
// ERROR_ACCESS_DENIED.
inline constexpr char kListOnlyAccess[] = "D:P(A;;0x101000;;;WD)";
// Everyone may do everything again.
inline constexpr char kFullAccess[] = "D:P(A;;0x1fffff;;;WD)";

// Replaces this process's access list with the protected one the SDDL string
// describes; 0 on success, otherwise the Windows error.
DWORD setOwnAccess(const std::string& sddl);

// The access list a stand-in takes at start, from its command line:
// "--deny-access" for kListOnlyAccess, "--access SDDL" for any other;
// nullopt when the command line names none.
std::optional<std::string> startAccessFromCommandLine();

}  // namespace stand_in
