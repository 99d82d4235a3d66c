// Writes the cue files, pass_done.wav, locked.wav and failed.wav, into the directory
// given as the only argument. The output is the same on every run.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "tools/cue_generator/cue_sounds.h"
#include "tools/cue_generator/wave_block.h"

namespace {

struct CueFile {
  const char* fileName;
  uint32_t frameCount;
  bool withFactChunk;
  const char* name;  // code page 936
  std::vector<int16_t> (*synthesize)(uint32_t frameCount);
};

constexpr const char* kSoftwareName = "Veltrane cues";

const CueFile kCueFiles[] = {
    {"pass_done.wav", 29823, false, "\xB6\xA3\xDF\xCB" /* 叮咚 */, synthesizePassDoneChime},
    {"locked.wav", 42752, true, "\xB5\xB1\xB5\xB1" /* 当当 */, synthesizeLockStrokes},
    {"failed.wav", 25358, false, "\xE0\xBD\xE0\xBD\xE0\xBD" /* 嘟嘟嘟 */, synthesizeFailedBuzzes},
};

double rmsShareOfFullScale(const std::vector<int16_t>& samples) {
  double sum = 0.0;
  for (int16_t s : samples) sum += static_cast<double>(s) * s;
  return std::sqrt(sum / static_cast<double>(samples.size())) / 32768.0;
}

bool writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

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

  for (const CueFile& cue : kCueFiles) {
    WaveContents contents;
    contents.samples = cue.synthesize(cue.frameCount);
    contents.withFactChunk = cue.withFactChunk;
    contents.info = {{"INAM", cue.name}, {"ISFT", kSoftwareName}};
    const std::vector<uint8_t> block = makeWaveBlock(contents);
    const std::filesystem::path path = outputDir / cue.fileName;
    if (!writeFile(path, block)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s: %zu bytes, %.4f s, RMS %.4f of full scale\n", path.c_str(), block.size(),
                static_cast<double>(cue.frameCount) / kSampleRate,
                rmsShareOfFullScale(contents.samples));
  }
  return 0;
}
