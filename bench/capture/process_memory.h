// Another Linux process's memory, through /proc/PID/maps and /proc/PID/mem
// (needs root, or the right to trace the process).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace capture {

struct Mapping {
  uint64_t begin = 0;
  uint64_t end = 0;
};

// The process's writable private memory that no file backs: its heap and
// its anonymous mappings, the data a running game changes. Adjacent
// mappings are joined. Empty when the process cannot be listed.
std::vector<Mapping> heapMappings(int pid);

class ProcessMemory {
 public:
  explicit ProcessMemory(int pid);
  ~ProcessMemory();
  ProcessMemory(const ProcessMemory&) = delete;
  ProcessMemory& operator=(const ProcessMemory&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  // True when all size bytes from address were read.
  bool read(uint64_t address, uint8_t* out, size_t size) const;

 private:
  int fd_ = -1;
};

}  // namespace capture
