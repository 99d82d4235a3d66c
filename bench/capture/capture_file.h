// The file a capture of a game's memory is kept in: the first frame whole,
// then each later frame as the runs of bytes that differ from the frame
// before, each frame with its time.
//
//   header   "VCAP" u32 version  u32 windowSize  u64 sourceAddress
//   frame    u64 microseconds since the first frame  u32 runCount
//            runCount x (u32 offset  u32 length  length bytes)
//
// Frames follow until the end of the file. All numbers little-endian, as
// the machines that write and read it are.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace capture {

inline constexpr char kMagic[4] = {'V', 'C', 'A', 'P'};
inline constexpr uint32_t kVersion = 1;

struct Run {
  uint32_t offset = 0;
  std::vector<uint8_t> bytes;
};

struct Frame {
  uint64_t timeUs = 0;
  std::vector<Run> runs;
};

struct Header {
  uint32_t windowSize = 0;
  uint64_t sourceAddress = 0;  // where the window lay in the game
};

// Writes a capture frame by frame; the first frame is the whole window.
class Writer {
 public:
  // False when the file cannot be made.
  bool open(const std::string& path, const Header& header);
  void writeFirst(uint64_t timeUs, const uint8_t* window);
  // The runs of now that differ from before; returns the bytes that differ.
  size_t writeChanges(uint64_t timeUs, const uint8_t* before, const uint8_t* now);
  bool close();
  ~Writer();

 private:
  void writeFrame(uint64_t timeUs, const std::vector<std::pair<uint32_t, uint32_t>>& spans,
                  const uint8_t* now);
  std::FILE* file_ = nullptr;
  uint32_t size_ = 0;
};

// The whole capture in memory.
struct Capture {
  Header header;
  std::vector<Frame> frames;  // frames[0] holds one run: the whole window
};

// A stretch of a capture's time, for a reader that needs no more of it.
struct Span {
  uint64_t fromUs = 0;
  uint64_t toUs = UINT64_MAX;
};

// The capture, or its span: the window as it was at span.fromUs as the first
// frame (with the time of the last frame folded into it), then the frames
// after it up to span.toUs. False, with why, when the file is missing or not
// a capture.
bool readCapture(const std::string& path, Capture& out, std::string& why, const Span& span = {});

}  // namespace capture
