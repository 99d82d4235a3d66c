#include "bench/capture/process_memory.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace capture {

std::vector<Mapping> heapMappings(int pid) {
  std::vector<Mapping> mappings;
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  while (std::getline(maps, line)) {
    std::istringstream fields(line);
    std::string range, perms, offset, device, inode, path;
    fields >> range >> perms >> offset >> device >> inode;
    std::getline(fields >> std::ws, path);
    // Private, readable and writable; no file behind it but the heap's name.
    if (perms.size() < 4 || perms[0] != 'r' || perms[1] != 'w' || perms[3] != 'p') continue;
    if (inode != "0" || !(path.empty() || path == "[heap]")) continue;
    const size_t dash = range.find('-');
    const Mapping mapping{std::stoull(range.substr(0, dash), nullptr, 16),
                          std::stoull(range.substr(dash + 1), nullptr, 16)};
    if (!mappings.empty() && mappings.back().end == mapping.begin) {
      mappings.back().end = mapping.end;
    } else {
      mappings.push_back(mapping);
    }
  }
  return mappings;
}

ProcessMemory::ProcessMemory(int pid)
    : fd_(::open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY)) {}

ProcessMemory::~ProcessMemory() {
  if (fd_ >= 0) ::close(fd_);
}

bool ProcessMemory::read(uint64_t address, uint8_t* out, size_t size) const {
  size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd_, out + done, size - done, static_cast<off_t>(address + done));
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

}  // namespace capture
