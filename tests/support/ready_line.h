// The line a console stand-in game prints once its memory is in place and it
// answers commands: "ready WINPID LINUXPID", its Windows process identifier
// and that of the Linux process Wine runs it in, in decimal.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace stand_in {

// For printf, and for sscanf, to which the newline matches the line's end.
inline constexpr char kReadyLineFormat[] = "ready %lu %ld\n";

struct ReadyLine {
  unsigned long windowsPid;
  long linuxPid;
};

// The line without its newline; nullopt for any other line.
inline std::optional<ReadyLine> parseReadyLine(const std::string& line) {
  ReadyLine ready{};
  if (std::sscanf(line.c_str(), kReadyLineFormat, &ready.windowsPid, &ready.linuxPid) != 2) {
    return std::nullopt;
  }
  // Only the line as the stand-in prints it: nothing before or after the
  // numbers, no sign, no leading zeros.
  char printed[64];
  std::snprintf(printed, sizeof printed, kReadyLineFormat, ready.windowsPid, ready.linuxPid);
  if (line + "\n" != printed) return std::nullopt;
  return ready;
}

}  // namespace stand_in
