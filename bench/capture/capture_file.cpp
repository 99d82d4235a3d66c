#include "bench/capture/capture_file.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace capture {

namespace {

// Bytes that differ less than this far apart go into one run: a run's
// header costs eight bytes.
constexpr uint32_t kJoinGap = 8;

template <class T>
void put(std::FILE* file, T value) {
  std::fwrite(&value, sizeof value, 1, file);
}

template <class T>
bool get(std::FILE* file, T& value) {
  return std::fread(&value, sizeof value, 1, file) == 1;
}

}  // namespace

bool Writer::open(const std::string& path, const Header& header) {
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) return false;
  size_ = header.windowSize;
  std::fwrite(kMagic, 1, sizeof kMagic, file_);
  put(file_, kVersion);
  put(file_, header.windowSize);
  put(file_, header.sourceAddress);
  return true;
}

void Writer::writeFrame(uint64_t timeUs, const std::vector<std::pair<uint32_t, uint32_t>>& spans,
                        const uint8_t* now) {
  put(file_, timeUs);
  put(file_, static_cast<uint32_t>(spans.size()));
  for (const auto& [offset, length] : spans) {
    put(file_, offset);
    put(file_, length);
    std::fwrite(now + offset, 1, length, file_);
  }
}

void Writer::writeFirst(uint64_t timeUs, const uint8_t* window) {
  writeFrame(timeUs, {{0, size_}}, window);
}

size_t Writer::writeChanges(uint64_t timeUs, const uint8_t* before, const uint8_t* now) {
  std::vector<std::pair<uint32_t, uint32_t>> spans;
  size_t changed = 0;
  for (uint32_t i = 0; i < size_; ++i) {
    // Eight bytes at a time where nothing changed, which is nearly everywhere.
    if (i % 8 == 0 && i + 8 <= size_ && std::memcmp(before + i, now + i, 8) == 0) {
      i += 7;
      continue;
    }
    if (before[i] == now[i]) continue;
    ++changed;
    if (!spans.empty() && i - (spans.back().first + spans.back().second) < kJoinGap) {
      spans.back().second = i + 1 - spans.back().first;
    } else {
      spans.push_back({i, 1});
    }
  }
  writeFrame(timeUs, spans, now);
  return changed;
}

bool Writer::close() {
  if (file_ == nullptr) return false;
  const bool ok = std::fclose(file_) == 0;
  file_ = nullptr;
  return ok;
}

Writer::~Writer() { close(); }

bool readCapture(const std::string& path, Capture& out, std::string& why, const Span& span) {
  std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rb"),
                                                          &std::fclose);
  if (!file) {
    why = "cannot open " + path;
    return false;
  }
  char magic[4];
  uint32_t version = 0;
  if (std::fread(magic, 1, 4, file.get()) != 4 || std::memcmp(magic, kMagic, 4) != 0 ||
      !get(file.get(), version) || version != kVersion ||
      !get(file.get(), out.header.windowSize) || !get(file.get(), out.header.sourceAddress)) {
    why = path + " is not a capture of version " + std::to_string(kVersion);
    return false;
  }
  out.frames.clear();
  for (;;) {
    Frame frame;
    if (!get(file.get(), frame.timeUs)) break;  // the end
    if (!out.frames.empty() && frame.timeUs > span.toUs) break;
    uint32_t runs = 0;
    if (!get(file.get(), runs)) {
      why = path + ": frame " + std::to_string(out.frames.size()) + " cut short";
      return false;
    }
    frame.runs.resize(runs);
    for (Run& run : frame.runs) {
      uint32_t length = 0;
      if (!get(file.get(), run.offset) || !get(file.get(), length) ||
          uint64_t{run.offset} + length > out.header.windowSize) {
        why = path + ": a run of frame " + std::to_string(out.frames.size()) + " is broken";
        return false;
      }
      run.bytes.resize(length);
      if (std::fread(run.bytes.data(), 1, length, file.get()) != length) {
        why = path + ": frame " + std::to_string(out.frames.size()) + " cut short";
        return false;
      }
    }
    if (out.frames.empty()) {
      if (frame.runs.size() != 1 || frame.runs[0].bytes.size() != out.header.windowSize) break;
    } else if (frame.timeUs <= span.fromUs) {
      // Before the span: its changes go into the first frame.
      std::vector<uint8_t>& window = out.frames[0].runs[0].bytes;
      for (const Run& run : frame.runs) std::copy(run.bytes.begin(), run.bytes.end(), window.begin() + run.offset);
      out.frames[0].timeUs = frame.timeUs;
      continue;
    }
    out.frames.push_back(std::move(frame));
  }
  if (out.frames.empty()) {
    why = path + ": no whole first frame";
    return false;
  }
  return true;
}

}  // namespace capture
