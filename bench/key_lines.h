// Figures printed for programs to read: first a line per key saying what it
// means ("key NAME meaning"), then one "NAME value" line per figure, read by
// key, never by column.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

class KeyLines {
 public:
  void add(std::string key, std::string meaning, std::string value) {
    lines_.push_back({std::move(key), std::move(meaning), std::move(value)});
  }
  void add(std::string key, std::string meaning, double value, int decimals = 0) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    add(std::move(key), std::move(meaning), std::string(text));
  }
  void print(std::FILE* out = stdout) const {
    for (const Line& line : lines_) std::fprintf(out, "key %s %s\n", line.key.c_str(), line.meaning.c_str());
    for (const Line& line : lines_) std::fprintf(out, "%s %s\n", line.key.c_str(), line.value.c_str());
  }

 private:
  struct Line {
    std::string key, meaning, value;
  };
  std::vector<Line> lines_;
};
