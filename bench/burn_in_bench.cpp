// The write-read burn-in over a simulated drive of 8,388,608 sectors at 128 sectors a command,
// through CSataCmd, against the simulated media's own write, read and compare of the same
// chunks; and the media's memory after the write phase against one chunk.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "drive/slot_worker.h"
#include "sim/controller.h"
#include "sim/media.h"
#include "tests/support/sim_slot_fixture.h"

namespace {

constexpr uint64_t kSectors = 8388608;
constexpr uint32_t kUnit = 128;
constexpr uint32_t kChunkBytes = kUnit * 512;

std::vector<uint8_t> RandomChunk() {
  std::minstd_rand g(1);
  std::vector<uint8_t> v(kChunkBytes);
  for (uint8_t& b : v) b = static_cast<uint8_t>(g());
  return v;
}

// The whole burn-in step, one loop over the whole drive (write, read, compare, clear).
void BM_BurnIn_CSataCmd(benchmark::State& state) {
  testsupport::SimSlotStation station(testsupport::OneSlotStation("Sectors=8388608\n"));
  if (!station.ok()) return state.SkipWithError("no simulated drive");
  auto worker = testsupport::StartedRunWorker();
  worker->m_nTesterKind = 4;
  for (auto _ : state) {
    if (!worker->WriteReadBurnInTest(nullptr, 5, 100.0f, false, 1)) {
      return state.SkipWithError(worker->m_strErrorMsg.c_str());
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kSectors));
}
BENCHMARK(BM_BurnIn_CSataCmd)->Unit(benchmark::kMillisecond)->Iterations(2);

// The drive's memory once the write phase has filled it (the BGA setting keeps the pattern).
void BM_BurnIn_CSataCmd_MemoryAfterWrite(benchmark::State& state) {
  testsupport::SimSlotStation station(testsupport::OneSlotStation("Sectors=8388608\n"));
  if (!station.ok()) return state.SkipWithError("no simulated drive");
  station.Ini(".\\param.ini", "Device Info", "SSD Size", "BGA_NAND_uSSD");
  auto worker = testsupport::StartedRunWorker();
  worker->m_nTesterKind = 4;
  size_t stored = 0;
  for (auto _ : state) {
    if (!worker->WriteReadBurnInTest(nullptr, 5, 100.0f, false, 1)) {
      return state.SkipWithError(worker->m_strErrorMsg.c_str());
    }
    stored = station.OnDrive([](sim::Controller& d) { return d.GetMedia().StoredBytes(); });
  }
  state.counters["stored_bytes"] = static_cast<double>(stored);
  state.counters["chunks"] = static_cast<double>(stored) / kChunkBytes;
}
BENCHMARK(BM_BurnIn_CSataCmd_MemoryAfterWrite)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same chunks on the media directly: write all, then read, compare and clear each.
void BM_BurnIn_MediaDirect(benchmark::State& state) {
  const std::vector<uint8_t> chunk = RandomChunk();
  const std::vector<uint8_t> zeros(kChunkBytes, 0);
  std::vector<uint8_t> read(kChunkBytes);
  size_t storedAfterWrite = 0;
  for (auto _ : state) {
    sim::Media media;
    for (uint64_t x = 0; x < kSectors; x += kUnit) media.Write(x, kUnit, chunk.data());
    storedAfterWrite = media.StoredBytes();
    for (uint64_t x = 0; x < kSectors; x += kUnit) {
      media.Read(x, kUnit, read.data());
      benchmark::DoNotOptimize(std::memcmp(read.data(), chunk.data(), kChunkBytes));
      media.Write(x, kUnit, zeros.data());
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kSectors));
  state.counters["stored_bytes"] = static_cast<double>(storedAfterWrite);
  state.counters["chunks"] = static_cast<double>(storedAfterWrite) / kChunkBytes;
}
BENCHMARK(BM_BurnIn_MediaDirect)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
