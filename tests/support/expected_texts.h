// The texts of expected_texts.txt, as the tests read them.
#pragma once

#include <map>
#include <string>
#include <string_view>

class ExpectedTexts {
 public:
  // Reads the file the build names (VELTRANE_EXPECTED_TEXTS_FILE).
  static ExpectedTexts load();
  // "{version}" in a text reads as version (the file's reader passes
  // project()'s).
  static ExpectedTexts parse(std::string_view contents, std::string_view version = "");

  // The text as UTF-8. A name the file does not give reads as a text no
  // program shows, saying so, so that every comparison with it fails.
  std::string utf8(std::string_view name) const;
  // Empty when the file was read and every line was understood.
  const std::string& problem() const { return problem_; }

 private:
  std::map<std::string, std::string, std::less<>> texts_;
  std::string problem_;
};
