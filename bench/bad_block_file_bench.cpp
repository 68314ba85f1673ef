// Cost of the bad-block list file and of the 3rd table on a 16-CE, 2-die map of 4,096 blocks per
// CE with 10 % bad blocks, against one pass over the same map.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "drive/slot_worker.h"
#include "tests/support/sim_slot_fixture.h"

namespace {

// 16 CEs x 2 dies x 2 planes x 1,024 rows; every tenth block bad, in a mix of classes.
constexpr const char* kDrive =
    "CE=16\nDies=2\nPlanes=2\nBlocksPerPlane=1024\nCell=MLC\nBadBlocks=102\n";

struct Bench {
  Bench() : station(testsupport::OneSlotStation(kDrive)) {
    worker = testsupport::StartedRunWorker();
    worker->GetSystemInfo();
    worker->ReadBBT(param, nullptr);
    uint8_t* map = worker->m_pBlockStatusMap.get();
    const uint8_t kinds[] = {0x80, 0x81, 0x40, 0x42, 0x30, 0x34, 0x8A};
    uint32_t n = 0;
    for (uint32_t i = 0; i < worker->m_nBlockStatusMapSize; ++i) {
      if (map[i] != 0) map[i] = kinds[n++ % sizeof(kinds)];
    }
    std::memset(rdt, 0, sizeof(rdt));
    std::memcpy(rdt, "ZNRT", 4);
  }
  testsupport::SimSlotStation station;
  std::unique_ptr<CSlotWorker> worker;
  uint8_t param[64] = {};
  uint8_t rdt[64];
};

void BM_OnePassOverTheMap(benchmark::State& state) {
  Bench b;
  const uint8_t* map = b.worker->m_pBlockStatusMap.get();
  uint32_t size = b.worker->m_nBlockStatusMapSize;
  for (auto _ : state) {
    uint32_t bad = 0;
    for (uint32_t i = 0; i < size; ++i) bad += map[i] != 0;
    benchmark::DoNotOptimize(bad);
  }
}
BENCHMARK(BM_OnePassOverTheMap);

void BM_SaveBadBlockFile(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    benchmark::DoNotOptimize(b.worker->SaveBadBlockFile(".\\BBT.txt", 16, b.param, b.rdt));
  }
}
BENCHMARK(BM_SaveBadBlockFile)->Unit(benchmark::kMillisecond);

void BM_LoadBadBlockFile(benchmark::State& state) {
  Bench b;
  b.worker->SaveBadBlockFile(".\\BBT.txt", 16, b.param, b.rdt);
  std::vector<uint8_t> target(b.worker->m_nBlockStatusMapSize);
  for (auto _ : state) {
    std::fill(target.begin(), target.end(), 0);
    benchmark::DoNotOptimize(b.worker->LoadBadBlockFile(
        ".\\BBT.txt", target.data(), static_cast<uint32_t>(target.size()), b.param));
  }
}
BENCHMARK(BM_LoadBadBlockFile)->Unit(benchmark::kMillisecond);

// A chosen list file whose first entry (or RDT record) never ends with ';': `state.range(0)` MiB
// of continuation lines after its first line, read as the Write BBT task reads it (both records,
// then the lists). The time per MiB stays flat as the file grows.
std::string EndlessFile(bool record, size_t bytes) {
  std::string text =
      record ? "[RDT Info]\r\n RAW = 00 01 02\r\n" : "[Early Bad]\r\n CE_00/Die_00 = 0001,\r\n";
  const std::string piece =
      record ? std::string(14, ' ') + "03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12\r\n"
             : std::string(23, ' ') + "0002, 0003, 0004, 0005, 0006, 0007, 0008, 0009, 000a,\r\n";
  text.reserve(bytes + piece.size());
  while (text.size() < bytes) text += piece;
  return text;
}

void LoadEndless(benchmark::State& state, bool record) {
  Bench b;
  size_t bytes = static_cast<size_t>(state.range(0)) << 20;
  b.station.m_dir.Write("endless.txt", EndlessFile(record, bytes));
  std::vector<uint8_t> target(b.worker->m_nBlockStatusMapSize);
  uint8_t out[64];
  for (auto _ : state) {
    b.worker->LoadRDTInfoFromFile(".\\endless.txt", out);
    b.worker->LoadBBTParamFromFile(".\\endless.txt", out);
    benchmark::DoNotOptimize(b.worker->LoadBadBlockFile(
        ".\\endless.txt", target.data(), static_cast<uint32_t>(target.size()), b.param));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
void BM_LoadListEntryWithoutSemicolon(benchmark::State& state) { LoadEndless(state, false); }
void BM_LoadRecordWithoutSemicolon(benchmark::State& state) { LoadEndless(state, true); }
BENCHMARK(BM_LoadListEntryWithoutSemicolon)
    ->Arg(4)
    ->Arg(16)
    ->Arg(63)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRecordWithoutSemicolon)->Arg(4)->Arg(16)->Arg(63)->Unit(benchmark::kMillisecond);

// Reading the 16 CEs' records from the simulated drive and marking them in a map.
void BM_Read3rdBBT(benchmark::State& state) {
  Bench b;
  b.worker->Write3rdBBT(b.param);
  std::vector<uint8_t> target(b.worker->m_nBlockStatusMapSize);
  for (auto _ : state) {
    std::fill(target.begin(), target.end(), 0);
    benchmark::DoNotOptimize(b.worker->Read3rdBBT(target.data(), b.param, nullptr, nullptr));
  }
}
BENCHMARK(BM_Read3rdBBT)->Unit(benchmark::kMillisecond);

void BM_Write3rdBBT(benchmark::State& state) {
  Bench b;
  for (auto _ : state) benchmark::DoNotOptimize(b.worker->Write3rdBBT(b.param));
}
BENCHMARK(BM_Write3rdBBT)->Unit(benchmark::kMillisecond);

}  // namespace
