#include "tests/support/gbk.h"

#include <cstdio>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace {

#ifdef _WIN32
// Through UTF-16, as the system converts; flags that every sequence must
// have a counterpart.
std::wstring toWide(UINT codePage, std::string_view in, bool& ok) {
  std::wstring wide(in.size(), L'\0');
  const int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in.data(),
                                         static_cast<int>(in.size()), wide.data(),
                                         static_cast<int>(wide.size()));
  ok = in.empty() || length > 0;
  wide.resize(ok ? static_cast<size_t>(length) : 0);
  return wide;
}

bool convert(UINT to, UINT from, std::string_view in, std::string& out) {
  bool ok = false;
  const std::wstring wide = toWide(from, in, ok);
  if (!ok) return false;
  if (wide.empty()) {
    out.clear();
    return true;
  }
  BOOL defaultUsed = FALSE;
  // WideCharToMultiByte takes no default-character flag for UTF-8.
  BOOL* const usedDefault = to == CP_UTF8 ? nullptr : &defaultUsed;
  const DWORD flags = to == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  std::vector<char> buffer(wide.size() * 4 + 16);
  const int length = WideCharToMultiByte(to, flags, wide.data(), static_cast<int>(wide.size()),
                                         buffer.data(), static_cast<int>(buffer.size()), nullptr,
                                         usedDefault);
  if (length <= 0 || defaultUsed) return false;
  out.assign(buffer.data(), static_cast<size_t>(length));
  return true;
}

constexpr UINT kUtf8 = CP_UTF8;
constexpr UINT kGbk = 936;
#else
// Converts all of in; false when some byte sequence has no counterpart.
bool convert(const char* to, const char* from, std::string_view in, std::string& out) {
  const iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::vector<char> buffer(in.size() * 4 + 16);
  char* inPtr = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  char* outPtr = buffer.data();
  size_t outLeft = buffer.size();
  const size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (result == static_cast<size_t>(-1) || inLeft != 0) return false;
  out.assign(buffer.data(), buffer.size() - outLeft);
  return true;
}

constexpr const char* kUtf8 = "UTF-8";
constexpr const char* kGbk = "GBK";
#endif

}  // namespace

std::string hexBytes(std::string_view bytes) {
  std::string hex;
  for (const char c : bytes) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(c));
    if (!hex.empty()) hex += ' ';
    hex += digits;
  }
  return hex;
}

std::string gbkToUtf8(std::string_view gbk) {
  std::string utf8;
  if (!convert(kUtf8, kGbk, gbk, utf8)) return "<not GBK: " + hexBytes(gbk) + ">";
  return utf8;
}

std::string utf8ToGbk(std::string_view utf8) {
  std::string gbk;
  if (!convert(kGbk, kUtf8, utf8, gbk)) return "<not UTF-8 in GBK: " + hexBytes(utf8) + ">";
  return gbk;
}
