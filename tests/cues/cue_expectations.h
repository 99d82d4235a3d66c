// What the program expects of its cue files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

struct CueExpectation {
  const char* cueName;
  const char* committedPath;  // as the build names it (resources/CMakeLists.txt)
  size_t wholeSize;
  std::vector<std::string> chunkOrder;
  uint32_t dataSize;
  std::string infoName;  // the INAM entry, code page 936
  int strokes;           // how many times the sound is struck or sounded
};

inline const std::vector<CueExpectation> kCueExpectations = {
    {"PassDoneCue", VELTRANE_PASS_DONE_WAV, 119384, {"fmt ", "data", "LIST"}, 119292,
     "\xB6\xA3\xDF\xCB" /* 叮咚 */, 2},
    {"LockedCue", VELTRANE_LOCKED_WAV, 171112, {"fmt ", "fact", "data", "LIST"}, 171008,
     "\xB5\xB1\xB5\xB1" /* 当当 */, 2},
    {"FailedCue", VELTRANE_FAILED_WAV, 101526, {"fmt ", "data", "LIST"}, 101432,
     "\xE0\xBD\xE0\xBD\xE0\xBD" /* 嘟嘟嘟 */, 3},
};

inline std::ostream& operator<<(std::ostream& out, const CueExpectation& cue) {
  return out << cue.cueName;
}

inline std::filesystem::path committedCuePath(const CueExpectation& cue) { return cue.committedPath; }

// The generator writes each cue under the committed file's name.
inline std::filesystem::path cueFileName(const CueExpectation& cue) {
  return committedCuePath(cue).filename();
}

// Empty when the file cannot be read.
inline std::vector<uint8_t> readWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
