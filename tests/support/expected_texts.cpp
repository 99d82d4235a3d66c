#include "tests/support/expected_texts.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

constexpr std::string_view kVersionMark = "{version}";

}  // namespace

ExpectedTexts ExpectedTexts::load() {
  std::ifstream in(VELTRANE_EXPECTED_TEXTS_FILE, std::ios::binary);
  if (!in) {
    ExpectedTexts none;
    none.problem_ = std::string("cannot read ") + VELTRANE_EXPECTED_TEXTS_FILE;
    return none;
  }
  return parse(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
               VELTRANE_PROJECT_VERSION);
}

ExpectedTexts ExpectedTexts::parse(std::string_view contents, std::string_view version) {
  ExpectedTexts parsed;
  std::istringstream lines{std::string(contents)};
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    const size_t bar = line.find('|');
    if (bar == std::string::npos) {
      parsed.problem_ += "line " + std::to_string(number) + " has no '|'; ";
      continue;
    }
    std::string name = line.substr(0, bar);
    name.erase(name.find_last_not_of(' ') + 1);
    std::string text = line.substr(bar + 1);
    for (size_t at = text.find(kVersionMark); at != std::string::npos;
         at = text.find(kVersionMark, at + version.size())) {
      text.replace(at, kVersionMark.size(), version);
    }
    const auto [entry, first] = parsed.texts_.try_emplace(name, text);
    if (!first) entry->second += "\r\n" + text;
  }
  return parsed;
}

std::string ExpectedTexts::utf8(std::string_view name) const {
  const auto found = texts_.find(name);
  if (found == texts_.end()) {
    return "<no text named " + std::string(name) + " in expected_texts.txt" +
           (problem_.empty() ? "" : ": " + problem_) + ">";
  }
  return found->second;
}
