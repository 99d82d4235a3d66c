// Writes veltrane.ico, the program's icon at every size Windows asks for,
// into the directory given as the only argument. The output is the same on
// every run.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "tools/icon_generator/ico_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY\n", argv[0]);
    return 2;
  }
  const std::filesystem::path outputDir = argv[1];
  std::error_code error;
  std::filesystem::create_directories(outputDir, error);
  if (error) {
    std::fprintf(stderr, "cannot create %s: %s\n", argv[1], error.message().c_str());
    return 1;
  }
  std::vector<RgbaImage> images;
  for (const int size : kIconSizes) images.push_back(drawIcon(size));
  const std::vector<uint8_t> ico = icoFile(images);
  const std::filesystem::path path = outputDir / "veltrane.ico";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(ico.data()), static_cast<std::streamsize>(ico.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
    return 1;
  }
  std::printf("%s: %zu bytes, %zu sizes\n", path.string().c_str(), ico.size(), images.size());
  return 0;
}
