// Writes veltrane.ico, the program's icon at every size Windows asks for,
// into the directory given as the only argument. The output is the same on
// every run.
#include <cstdio>
#include <filesystem>
#include <optional>

#include "tools/generator_output.h"
#include "tools/icon_generator/ico_file.h"

int main(int argc, char** argv) {
  int exitCode = 0;
  const std::optional<std::filesystem::path> outputDir = generator::outputDirectory(argc, argv, exitCode);
  if (!outputDir) return exitCode;
  std::vector<RgbaImage> images;
  for (const int size : kIconSizes) images.push_back(drawIcon(size));
  const std::vector<uint8_t> ico = icoFile(images);
  const std::filesystem::path path = *outputDir / "veltrane.ico";
  if (!generator::writeFile(path, ico)) return 1;
  std::printf("%s: %zu bytes, %zu sizes\n", path.string().c_str(), ico.size(), images.size());
  return 0;
}
