// Converting the program's code page 936 texts for comparison with the
// UTF-8 literals of the tests.
#pragma once

#include <string>
#include <string_view>

// The UTF-8 form of gbk, or "<not GBK: ...>" with the bytes in hex.
std::string gbkToUtf8(std::string_view gbk);
// The code page 936 form of utf8, or "<not UTF-8 in GBK: ...>".
std::string utf8ToGbk(std::string_view utf8);
// "D5 D2 B5 ..."
std::string hexBytes(std::string_view bytes);
