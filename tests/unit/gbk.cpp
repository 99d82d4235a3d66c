#include "tests/unit/gbk.h"

#include <iconv.h>

#include <cstdio>
#include <vector>

namespace {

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
  if (!convert("UTF-8", "GBK", gbk, utf8)) return "<not GBK: " + hexBytes(gbk) + ">";
  return utf8;
}

std::string utf8ToGbk(std::string_view utf8) {
  std::string gbk;
  if (!convert("GBK", "UTF-8", utf8, gbk)) return "<not UTF-8 in GBK: " + hexBytes(utf8) + ">";
  return gbk;
}
