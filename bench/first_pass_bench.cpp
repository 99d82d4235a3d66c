// The first pass over a game whose whole scanned range is readable memory,
// held against the fastest plain ways to find one byte value in the same
// 8,192,000 bytes (memchr in a loop, std::count). The pass keeps two values
// (the count and the one below it), the plain ways look for one. The reads
// here are memcpy from a buffer, so what is left is the scan's own cost.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "engine/hotkey_pass.h"
#include "engine/byte_match.h"
#include "engine/scan.h"

namespace {

constexpr uint8_t kNitro = 2;
constexpr uint32_t kPage = 0x1000;
// The pages that hold the scanned addresses: from that of kScanBase to that
// of the last scanned byte.
constexpr uint32_t kFirstPage = kScanBase;
// Where the scanned bytes start in a buffer of those pages.
constexpr uint32_t kScannedOffset = kFirstScannedAddress - kFirstPage;
constexpr uint32_t kBufferSize = kScanLength + kPage;
constexpr uint32_t kAddressSpaceEnd = 0x80000000u;

enum class Density { Dense, Sparse };

// Game-like bytes: 60% zeros, the rest any value. Dense: 3% of the bytes
// equal the nitro count. Sparse: one in 65,536 does.
std::vector<uint8_t> gameBytes(Density density) {
  std::mt19937 random(2024);
  std::uniform_int_distribution<int> percent(0, 9999);
  std::uniform_int_distribution<int> anyByte(0, 255);
  const int matchesPer10000 = density == Density::Dense ? 300 : 0;
  std::vector<uint8_t> bytes(kBufferSize);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int roll = percent(random);
    uint8_t value = 0;
    if (roll < matchesPer10000) {
      value = kNitro;
    } else if (roll < matchesPer10000 + 4000) {
      value = static_cast<uint8_t>(anyByte(random));
      if (value == kNitro) value = 3;
    }
    bytes[i] = value;
  }
  if (density == Density::Sparse) {
    for (size_t i = kScannedOffset; i < bytes.size(); i += 65536) bytes[i] = kNitro;
  }
  return bytes;
}

// The scanned range as one committed region, read by memcpy.
class BufferMemory final : public GameMemory {
 public:
  explicit BufferMemory(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  // The 8,192,000 bytes a first pass examines.
  const uint8_t* scanned() const { return bytes_.data() + kScannedOffset; }

  GameHandle openGame(const ProcessRecord&) override { return this; }
  void closeGame(GameHandle) override {}
  std::optional<uint8_t> readByte(GameHandle, int32_t address) override {
    const uint32_t at = static_cast<uint32_t>(address);
    if (at < kFirstPage || at - kFirstPage >= bytes_.size()) return std::nullopt;
    return bytes_[at - kFirstPage];
  }
  bool writeByte(GameHandle, int32_t, uint8_t) override { return false; }
  size_t readBlock(GameHandle, uint32_t address, uint8_t* out, size_t size) override {
    if (address < kFirstPage || address - kFirstPage + size > bytes_.size()) return 0;
    std::memcpy(out, bytes_.data() + (address - kFirstPage), size);
    return size;
  }
  std::optional<MemoryRegion> queryRegion(GameHandle, uint32_t address) override {
    const uint32_t end = kFirstPage + kBufferSize;
    if (address < kFirstPage) return MemoryRegion{0, kFirstPage, false};
    if (address < end) return MemoryRegion{kFirstPage, kBufferSize, true, true};
    return MemoryRegion{end, kAddressSpaceEnd - end, false};
  }

 private:
  std::vector<uint8_t> bytes_;
};

void setBytesProcessed(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kScanLength);
}

void firstPassBench(benchmark::State& state, Density density) {
  BufferMemory memory(gameBytes(density));
  // The first pass keeps the bytes one below the count too (a late report).
  const auto expected = std::count_if(memory.scanned(), memory.scanned() + kScanLength,
                                      [](uint8_t b) { return b == kNitro || b == kNitro - 1; });
  for (auto _ : state) {
    TrainerState trainer;
    initPassState(trainer);
    trainer.gameProcess = {4242, "nfs.dat", 1};
    trainer.gameFound = 1;
    firstPass(trainer, memory, kNitro);
    benchmark::DoNotOptimize(trainer.candidates.data());
    if (trainer.candidateCount != expected) {
      state.SkipWithError("first pass found a different count");
      break;
    }
  }
  state.counters["matches"] = static_cast<double>(expected);
  setBytesProcessed(state);
}

void appendMatchesBench(benchmark::State& state, Density density) {
  const std::vector<uint8_t> bytes = gameBytes(density);
  CandidateList found;
  for (auto _ : state) {
    found.clear();  // keeps its capacity: the compare loop alone
    appendMatches(bytes.data() + kScannedOffset, kScanLength, kNitro - 1, kNitro,
                  kFirstScannedAddress, found);
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["matches"] = static_cast<double>(found.size());
  setBytesProcessed(state);
}

void stdCountBench(benchmark::State& state, Density density) {
  const std::vector<uint8_t> bytes = gameBytes(density);
  const uint8_t* const scanned = bytes.data() + kScannedOffset;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::count(scanned, scanned + kScanLength, kNitro));
  }
  setBytesProcessed(state);
}

void memchrLoopBench(benchmark::State& state, Density density) {
  const std::vector<uint8_t> bytes = gameBytes(density);
  for (auto _ : state) {
    const uint8_t* at = bytes.data() + kScannedOffset;
    const uint8_t* const end = at + kScanLength;
    int64_t matches = 0;
    while (const void* hit = std::memchr(at, kNitro, static_cast<size_t>(end - at))) {
      ++matches;
      at = static_cast<const uint8_t*>(hit) + 1;
    }
    benchmark::DoNotOptimize(matches);
  }
  setBytesProcessed(state);
}

BENCHMARK_CAPTURE(firstPassBench, dense, Density::Dense)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(appendMatchesBench, dense, Density::Dense)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(stdCountBench, dense, Density::Dense)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(memchrLoopBench, dense, Density::Dense)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(firstPassBench, sparse, Density::Sparse)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(appendMatchesBench, sparse, Density::Sparse)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(stdCountBench, sparse, Density::Sparse)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(memchrLoopBench, sparse, Density::Sparse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
