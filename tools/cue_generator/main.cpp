// Writes the cue files, pass_done.wav, locked.wav and failed.wav, into the directory
// given as the only argument. The output is the same on every run.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "tools/cue_generator/cue_sounds.h"
#include "tools/cue_generator/wave_block.h"
#include "tools/generator_output.h"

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

}  // namespace

int main(int argc, char** argv) {
  int exitCode = 0;
  const std::optional<std::filesystem::path> outputDir = generator::outputDirectory(argc, argv, exitCode);
  if (!outputDir) return exitCode;

  for (const CueFile& cue : kCueFiles) {
    WaveContents contents;
    contents.samples = cue.synthesize(cue.frameCount);
    contents.withFactChunk = cue.withFactChunk;
    contents.info = {{"INAM", cue.name}, {"ISFT", kSoftwareName}};
    const std::vector<uint8_t> block = makeWaveBlock(contents);
    const std::filesystem::path path = *outputDir / cue.fileName;
    if (!generator::writeFile(path, block)) return 1;
    std::printf("%s: %zu bytes, %.4f s, RMS %.4f of full scale\n", path.c_str(), block.size(),
                static_cast<double>(cue.frameCount) / kSampleRate,
                rmsShareOfFullScale(contents.samples));
  }
  return 0;
}
