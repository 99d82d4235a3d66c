#include "tests/support/riff_chunks.h"

uint16_t readU16(std::span<const uint8_t> bytes, size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

uint32_t readU32(std::span<const uint8_t> bytes, size_t offset) {
  return readU16(bytes, offset) | static_cast<uint32_t>(readU16(bytes, offset + 2)) << 16;
}

std::string readTag(std::span<const uint8_t> bytes, size_t offset) {
  return std::string(reinterpret_cast<const char*>(bytes.data() + offset), 4);
}

ChunkScan scanChunks(std::span<const uint8_t> bytes, size_t begin, size_t end) {
  ChunkScan scan;
  if (end > bytes.size()) {
    scan.error = "range ends at " + std::to_string(end) + ", past the file's " +
                 std::to_string(bytes.size()) + " bytes";
    return scan;
  }
  size_t offset = begin;
  while (offset < end) {
    if (end - offset < 8) {
      scan.error = std::to_string(end - offset) + " stray bytes at offset " + std::to_string(offset);
      return scan;
    }
    RiffChunk chunk{readTag(bytes, offset), offset + 8, readU32(bytes, offset + 4)};
    const size_t padded = static_cast<size_t>(chunk.size) + (chunk.size % 2);
    if (padded > end - chunk.payloadOffset) {
      scan.error = "chunk \"" + chunk.id + "\" at offset " + std::to_string(offset) + " claims " +
                   std::to_string(chunk.size) + " bytes, only " +
                   std::to_string(end - chunk.payloadOffset) + " remain";
      return scan;
    }
    offset = chunk.payloadOffset + padded;
    scan.chunks.push_back(std::move(chunk));
  }
  return scan;
}
