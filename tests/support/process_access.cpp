#include "tests/support/process_access.h"

#include <aclapi.h>
#include <sddl.h>
#include <shellapi.h>

#include <memory>

namespace stand_in {

DWORD setOwnAccess(const std::string& sddl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1,
                                                            &descriptor, nullptr)) {
    return GetLastError();
  }
  const std::unique_ptr<void, decltype(&LocalFree)> owned(descriptor, &LocalFree);
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  if (!GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted)) return GetLastError();
  if (!present) return ERROR_INVALID_SECURITY_DESCR;
  return SetSecurityInfo(GetCurrentProcess(), SE_KERNEL_OBJECT,
                         DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                         nullptr, dacl, nullptr);
}

std::optional<std::string> startAccessFromCommandLine() {
  int count = 0;
  const std::unique_ptr<LPWSTR, decltype(&LocalFree)> args(
      CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
  if (!args) return std::nullopt;
  for (int i = 1; i < count; ++i) {
    const std::wstring arg = args.get()[i];
    if (arg == L"--deny-access") return std::string(kListOnlyAccess);
    if (arg == L"--access" && i + 1 < count) {
      const std::wstring sddl = args.get()[i + 1];
      return std::string(sddl.begin(), sddl.end());  // SDDL is ASCII
    }
  }
  return std::nullopt;
}

}  // namespace stand_in
