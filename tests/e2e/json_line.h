// One JSON object per output line. Texts are written with \u escapes for every
// UTF-16 unit outside printable ASCII, so the test gets the exact characters
// whatever the console's code page.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

class JsonLine {
 public:
  JsonLine& field(std::string_view key, int64_t value) {
    name(key);
    text_ += std::to_string(value);
    return *this;
  }
  JsonLine& field(std::string_view key, bool value) {
    name(key);
    text_ += value ? "true" : "false";
    return *this;
  }
  JsonLine& field(std::string_view key, std::wstring_view value) {
    name(key);
    quoted(value);
    return *this;
  }
  JsonLine& field(std::string_view key, const char* value) {
    name(key);
    quoted(std::wstring(value, value + std::char_traits<char>::length(value)));
    return *this;
  }
  // A value that is already JSON (an array or an object).
  JsonLine& raw(std::string_view key, std::string_view json) {
    name(key);
    text_ += json;
    return *this;
  }
  std::string str() const { return "{" + text_ + "}"; }
  void print() const {
    std::fputs((str() + "\n").c_str(), stdout);
    std::fflush(stdout);
  }

 private:
  void name(std::string_view key) {
    if (!text_.empty()) text_ += ",";
    text_ += "\"";
    text_ += key;
    text_ += "\":";
  }
  void quoted(std::wstring_view value) {
    text_ += "\"";
    for (wchar_t unit : value) {
      if (unit >= 0x20 && unit < 0x7F && unit != L'"' && unit != L'\\') {
        text_ += static_cast<char>(unit);
      } else {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(unit) & 0xFFFF);
        text_ += escape;
      }
    }
    text_ += "\"";
  }
  std::string text_;
};

// Joins JSON values into an array.
class JsonArray {
 public:
  void add(const std::string& json) {
    if (!text_.empty()) text_ += ",";
    text_ += json;
  }
  std::string str() const { return "[" + text_ + "]"; }

 private:
  std::string text_;
};
