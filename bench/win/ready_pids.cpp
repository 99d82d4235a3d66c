// Reads a stand-in game's first line (tests/support/ready_line.h) from stdin
// and prints its two process identifiers as "key value" lines
// (bench/key_lines.h), so that tools/bench-wine.sh reads the ready line
// through the one parser the tests use.
//
//   ready_pids < OUTPUT_OF_THE_STAND_IN
// Ends with 1, printing the line to stderr, when it is not a ready line.
#include <cstdio>
#include <optional>
#include <string>

#include "bench/key_lines.h"
#include "tests/support/ready_line.h"

int main() {
  char text[128] = {};
  if (std::fgets(text, sizeof text, stdin) == nullptr) {
    std::fprintf(stderr, "ready_pids: no line on stdin\n");
    return 1;
  }
  std::string line = text;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  const std::optional<stand_in::ReadyLine> ready = stand_in::parseReadyLine(line);
  if (!ready) {
    std::fprintf(stderr, "ready_pids: not a ready line: %s\n", line.c_str());
    return 1;
  }
  KeyLines lines;
  lines.add("windows_pid", "the stand-in's Windows process identifier",
            std::to_string(ready->windowsPid));
  lines.add("linux_pid", "the Linux process Wine runs it in", std::to_string(ready->linuxPid));
  lines.print();
  return 0;
}
