#include "tools/cue_generator/wave_block.h"

#include <cstring>

namespace {

class ByteWriter {
 public:
  void u16(uint16_t v) {
    bytes_.push_back(static_cast<uint8_t>(v));
    bytes_.push_back(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    u16(static_cast<uint16_t>(v));
    u16(static_cast<uint16_t>(v >> 16));
  }
  void tag(const char* fourCc) { bytes_.insert(bytes_.end(), fourCc, fourCc + 4); }
  void raw(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
  }
  void padToEven() {
    if (bytes_.size() % 2 != 0) bytes_.push_back(0);
  }
  // Opens a chunk; closeChunk() fills in its size once the payload is written.
  size_t openChunk(const char* fourCc) {
    tag(fourCc);
    const size_t sizeAt = bytes_.size();
    u32(0);
    return sizeAt;
  }
  void closeChunk(size_t sizeAt) {
    const uint32_t size = static_cast<uint32_t>(bytes_.size() - sizeAt - 4);
    for (int i = 0; i < 4; ++i) bytes_[sizeAt + i] = static_cast<uint8_t>(size >> (8 * i));
    padToEven();  // the pad byte follows the chunk and is not counted in its size
  }
  std::vector<uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace

std::vector<uint8_t> makeWaveBlock(const WaveContents& contents) {
  const uint32_t frameCount = static_cast<uint32_t>(contents.samples.size() / kChannels);
  ByteWriter out;

  const size_t riff = out.openChunk("RIFF");
  out.tag("WAVE");

  const size_t format = out.openChunk("fmt ");
  out.u16(1);  // WAVE_FORMAT_PCM
  out.u16(kChannels);
  out.u32(kSampleRate);
  out.u32(kSampleRate * kBlockAlign);
  out.u16(kBlockAlign);
  out.u16(kBitsPerSample);
  out.closeChunk(format);

  if (contents.withFactChunk) {
    const size_t fact = out.openChunk("fact");
    out.u32(frameCount);
    out.closeChunk(fact);
  }

  const size_t data = out.openChunk("data");
  for (int16_t sample : contents.samples) out.u16(static_cast<uint16_t>(sample));
  out.closeChunk(data);

  if (!contents.info.empty()) {
    const size_t list = out.openChunk("LIST");
    out.tag("INFO");
    for (const InfoEntry& entry : contents.info) {
      const size_t text = out.openChunk(entry.id);
      out.raw(entry.text.c_str(), entry.text.size() + 1);
      out.closeChunk(text);
    }
    out.closeChunk(list);
  }

  out.closeChunk(riff);
  return out.take();
}
