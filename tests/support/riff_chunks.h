// A reader for RIFF chunk sequences, independent of the generator's writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct RiffChunk {
  std::string id;
  size_t payloadOffset = 0;  // from the start of the file
  uint32_t size = 0;         // the chunk's size field: payload without pad byte
};

struct ChunkScan {
  std::vector<RiffChunk> chunks;
  std::string error;  // empty when the chunks fill the range exactly
};

// Reads the chunks that should fill bytes[begin, end) back to back, each
// chunk of odd size followed by its pad byte.
ChunkScan scanChunks(std::span<const uint8_t> bytes, size_t begin, size_t end);

uint16_t readU16(std::span<const uint8_t> bytes, size_t offset);
uint32_t readU32(std::span<const uint8_t> bytes, size_t offset);
std::string readTag(std::span<const uint8_t> bytes, size_t offset);
