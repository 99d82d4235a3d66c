// What the cue and the icon generator share: their one argument, the
// directory their files go into, and writing a file whole, said on stderr
// when that fails.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

namespace generator {

// The output directory of `PROGRAM OUTPUT_DIRECTORY`, made if it is missing.
// Without it, says why on stderr and sets exitCode: 2 for a wrong command
// line, 1 for a directory that cannot be made.
inline std::optional<std::filesystem::path> outputDirectory(int argc, char** argv, int& exitCode) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY\n", argv[0]);
    exitCode = 2;
    return std::nullopt;
  }
  std::error_code error;
  std::filesystem::create_directories(argv[1], error);
  if (error) {
    std::fprintf(stderr, "cannot create %s: %s\n", argv[1], error.message().c_str());
    exitCode = 1;
    return std::nullopt;
  }
  return std::filesystem::path(argv[1]);
}

// Writes bytes as the whole file at path; false, said on stderr, when the
// file could not be written.
inline bool writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
  return static_cast<bool>(out);
}

}  // namespace generator
