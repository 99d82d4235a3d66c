// The program keeps its texts as code page 936 (GBK) bytes and shows them
// through the wide API, so they read correctly whatever the system's ANSI
// code page is.
#pragma once

#include <string>
#include <string_view>

std::wstring fromGbk(std::string_view text);
