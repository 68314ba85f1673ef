// Cost of the bad-block scan on a simulated drive of 4 CEs x 2 dies x 2 planes x 4,096 blocks
// per plane (65,536 blocks) with 2 % bad blocks of mixed kinds: the scan form, the read-back form
// with address lines, and the counting alone, against one pass reading every byte of the
// block-status map. The per-block counter is seconds per block of the map.
#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <string>

#include "device/root_device.h"
#include "device/route_state.h"
#include "drive/error_codes.h"
#include "drive/slot_worker.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "platform/host_identity.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "tests/support/sim_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr uint32_t kCes = 4;
constexpr uint32_t kDies = 2;
constexpr uint32_t kPlanes = 2;
constexpr uint32_t kBlocksPerPlane = 4096;
constexpr double kBlocks = double(kCes) * kDies * kPlanes * kBlocksPerPlane;

// 82 of 4,096 blocks of every plane (2 %): early bad, later read, erase and program failures.
std::string StationText() {
  std::string bad = "BadBlocks=";
  const char* kinds[] = {"*40", "*20=0x21", "*12=0x24", "*10=0x22"};
  for (uint32_t ce = 0; ce < kCes; ++ce) {
    for (uint32_t die = 0; die < kDies; ++die) {
      for (uint32_t plane = 0; plane < kPlanes; ++plane) {
        for (const char* kind : kinds) bad += Format("%u:%u:%u%s,", ce, die, plane, kind);
      }
    }
  }
  bad.pop_back();
  return Format(
      "[Station]\nSlots=1\n[Slot1]\nDrive=1\nCE=%u\nDies=%u\nPlanes=%u\nBlocksPerPlane=%u\n"
      "Channels=1\n%s\n",
      kCes, kDies, kPlanes, kBlocksPerPlane, bad.c_str());
}

// A station folder, the simulated drive in slot 1 and a run object brought to its geometry.
class ScanBench {
 public:
  ScanBench() : m_stationGuard(m_dir.path()), m_fast(1000), m_sim(StationText()) {
    platform::SetProfileFlush(false);
    platform::SetComputerNameOverride("SIMPC");
    route::ClearPortAtaRoutes();
    for (const char* folder :
         {"Rep/D_Reports", "Rep/Fail_Log", "Rep/BINInfo", "Configuration/System"}) {
      m_dir.Write(std::string(folder) + "/.keep", "");
    }
    InitErrorCodeMap();
    {
      std::lock_guard<std::recursive_mutex> lock(g_RootDeviceLock);
      rootdevice::Clear(&g_RootDevice);
      rootdevice::SetEntry(&g_RootDevice, 0, m_sim.slot(1).NodeName(), m_sim.slot(1).DevicePath());
      rootdevice::SetCount(&g_RootDevice, 1);
    }
    platform::WritePrivateProfileStringA("Options", "Scan_MaxBadPercent", "3", ".\\param.ini");
    platform::WritePrivateProfileStringA("Options", "SkipCheckRDTBinType", "1", ".\\param.ini");
    platform::WritePrivateProfileStringA("Options", "max_badblock_perplane", "100", ".\\param.ini");
    platform::WritePrivateProfileStringA("Options", "LaterBad_Spec", "1000", ".\\param.ini");
    worker = std::make_unique<CSlotWorker>(1, 1, 1, ".\\Rep", nullptr, nullptr);
    worker->WriteReport("START");
    ok = worker->GetSystemInfo();
  }
  ~ScanBench() { platform::SetComputerNameOverride(""); }
  // Starts the report anew so that it does not grow over the iterations.
  void FreshReport() { worker->WriteReport("START"); }

  testsupport::TempDir m_dir;
  platform::StationFolderGuard m_stationGuard;
  platform::ClockSpeedGuard m_fast;
  testsupport::SimStation m_sim;
  std::unique_ptr<CSlotWorker> worker;
  bool ok = false;
};

void PerBlock(benchmark::State& state) {
  state.counters["per_block"] = benchmark::Counter(
      kBlocks, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ScanForm(benchmark::State& state) {
  ScanBench bench;
  if (!bench.ok) state.SkipWithError("no drive");
  for (auto _ : state) {
    state.PauseTiming();
    bench.FreshReport();
    state.ResumeTiming();
    benchmark::DoNotOptimize(
        bench.worker->ScanBadBlockAutoCapacity(1, 0, nullptr, 10, 0, nullptr, 0));
  }
  PerBlock(state);
}
BENCHMARK(BM_ScanForm)->Unit(benchmark::kMillisecond);

void BM_ReadBackWithAddressLines(benchmark::State& state) {
  ScanBench bench;
  if (!bench.ok) state.SkipWithError("no drive");
  for (auto _ : state) {
    state.PauseTiming();
    bench.FreshReport();
    state.ResumeTiming();
    benchmark::DoNotOptimize(
        bench.worker->ScanBadBlockAutoCapacity(0, 0, nullptr, 5, 1, nullptr, 0));
  }
  PerBlock(state);
}
BENCHMARK(BM_ReadBackWithAddressLines)->Unit(benchmark::kMillisecond);

// The counting alone on the map in memory: the early pass and the 13 kind passes of the
// read-back form with address lines.
void BM_CountingAlone(benchmark::State& state) {
  ScanBench bench;
  uint8_t param[64] = {};
  if (!bench.ok || !bench.worker->ReadBBT(param, nullptr)) state.SkipWithError("no table");
  static uint32_t counts[64][16][4];
  for (auto _ : state) {
    bench.worker->CountBadBlocksPerPlane(counts, kCes, param, 1, 0xFF);
    for (uint8_t kind = 0; kind < 13; ++kind) {
      bench.worker->CountBadBlocksPerPlane(counts, kCes, param, 2, kind == 0 ? 0xFF : kind);
    }
    benchmark::DoNotOptimize(counts);
  }
  PerBlock(state);
}
BENCHMARK(BM_CountingAlone)->Unit(benchmark::kMicrosecond);

void BM_EarlyCountAlone(benchmark::State& state) {
  ScanBench bench;
  uint8_t param[64] = {};
  if (!bench.ok || !bench.worker->ReadBBT(param, nullptr)) state.SkipWithError("no table");
  static uint32_t counts[64][16][4];
  for (auto _ : state) {
    bench.worker->CountBadBlocksPerPlane(counts, kCes, param, 1, 0xFF);
    benchmark::DoNotOptimize(counts);
  }
  PerBlock(state);
}
BENCHMARK(BM_EarlyCountAlone)->Unit(benchmark::kMicrosecond);

// Baseline: one pass reading every byte of the block-status map.
void BM_MapBytePass(benchmark::State& state) {
  ScanBench bench;
  uint8_t param[64] = {};
  if (!bench.ok || !bench.worker->ReadBBT(param, nullptr)) state.SkipWithError("no table");
  const uint8_t* map = bench.worker->m_pBlockStatusMap.get();
  uint32_t size = bench.worker->m_nBlockStatusMapSize;
  for (auto _ : state) {
    uint32_t bad = 0;
    for (uint32_t i = 0; i < size; ++i) {
      benchmark::DoNotOptimize(map[i]);
      bad += map[i] != 0;
    }
    benchmark::DoNotOptimize(bad);
  }
  PerBlock(state);
}
BENCHMARK(BM_MapBytePass)->Unit(benchmark::kMicrosecond);

}  // namespace
