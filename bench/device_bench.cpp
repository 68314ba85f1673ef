// Commands per second through CSataCmd to a simulated drive, against the same commands sent to
// the simulated drive directly through its DeviceHandle, so the layer's own cost shows.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "device/root_device.h"
#include "device/route_state.h"
#include "device/sata_cmd.h"
#include "device/sata_settings.h"
#include "platform/device_io.h"
#include "tests/support/sim_fixture.h"

namespace {

// One simulated drive in slot 1, listed as port 1.
class Bench {
 public:
  Bench() : m_sim(testsupport::SimDrives(1)) {
    gbU2AMode = 1;
    gbAtaPassThrough = 0;
    route::ClearPortAtaRoutes();
    std::lock_guard<std::recursive_mutex> lock(g_RootDeviceLock);
    rootdevice::Clear(&g_RootDevice);
    for (const auto& d : m_sim.station().ListDrives()) {
      rootdevice::SetEntry(&g_RootDevice, d.index, d.node, d.path);
      if (d.index == 0) m_path = d.path;
    }
    rootdevice::SetCount(&g_RootDevice, 1);
  }
  bool ok() const { return m_sim.ok() && !m_path.empty(); }
  const std::string& path() const { return m_path; }

 private:
  testsupport::SimStation m_sim;
  std::string m_path;
};

platform::ScsiRequest IdentifyRequest(void* data) {
  platform::ScsiRequest r;
  const uint8_t cdb[10] = {0xA1, 0x08, 0x0E, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0xEC};
  std::memcpy(r.cdb, cdb, sizeof cdb);
  r.direction = platform::DataDirection::kIn;
  r.data = data;
  r.dataLength = 512;
  return r;
}

platform::ScsiRequest ReadDmaExtRequest(void* data, uint32_t sectors) {
  platform::ScsiRequest r;
  const uint8_t cdb[16] = {0x85, 0x15, 0x0E, 0, 0,    0, static_cast<uint8_t>(sectors), 0, 0x10, 0,
                           0,    0,    0,    0, 0x25, 0};
  std::memcpy(r.cdb, cdb, sizeof cdb);
  r.direction = platform::DataDirection::kIn;
  r.data = data;
  r.dataLength = sectors * 512;
  return r;
}

void BM_Identify_Direct(benchmark::State& state) {
  Bench bench;
  if (!bench.ok()) return state.SkipWithError("no simulated drive");
  auto handle = platform::OpenDevice(bench.path());
  if (!handle) return state.SkipWithError("cannot open the simulated drive");
  std::vector<uint8_t> buf(512);
  for (auto _ : state) {
    platform::ScsiRequest r = IdentifyRequest(buf.data());
    benchmark::DoNotOptimize(handle->ScsiPassThrough(r));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Identify_Direct);

// The direct call with the open, dismount and close that every command of the layer pays.
void BM_Identify_DirectOpenClose(benchmark::State& state) {
  Bench bench;
  if (!bench.ok()) return state.SkipWithError("no simulated drive");
  std::vector<uint8_t> buf(512);
  for (auto _ : state) {
    auto handle = platform::OpenDevice(bench.path());
    platform::ScsiRequest r = IdentifyRequest(buf.data());
    benchmark::DoNotOptimize(handle->ScsiPassThrough(r));
    handle->DismountVolume();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Identify_DirectOpenClose);

void BM_Identify_SataCmd(benchmark::State& state) {
  Bench bench;
  if (!bench.ok()) return state.SkipWithError("no simulated drive");
  CSataCmd cmd(1);
  std::vector<uint8_t> buf(512);
  for (auto _ : state) benchmark::DoNotOptimize(cmd.IdentifyDevice(buf.data()));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Identify_SataCmd);

void BM_ReadDmaExt_Direct(benchmark::State& state) {
  Bench bench;
  if (!bench.ok()) return state.SkipWithError("no simulated drive");
  auto handle = platform::OpenDevice(bench.path());
  if (!handle) return state.SkipWithError("cannot open the simulated drive");
  const uint32_t sectors = static_cast<uint32_t>(state.range(0));
  std::vector<uint8_t> buf(sectors * 512);
  for (auto _ : state) {
    platform::ScsiRequest r = ReadDmaExtRequest(buf.data(), sectors);
    benchmark::DoNotOptimize(handle->ScsiPassThrough(r));
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * sectors * 512);
}
BENCHMARK(BM_ReadDmaExt_Direct)->Arg(8)->Arg(128);

void BM_ReadDmaExt_SataCmd(benchmark::State& state) {
  Bench bench;
  if (!bench.ok()) return state.SkipWithError("no simulated drive");
  CSataCmd cmd(1);
  const uint32_t sectors = static_cast<uint32_t>(state.range(0));
  std::vector<uint8_t> buf(sectors * 512);
  for (auto _ : state) benchmark::DoNotOptimize(cmd.ReadDmaExt2(buf.data(), sectors, 0x1000, 0));
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * sectors * 512);
}
BENCHMARK(BM_ReadDmaExt_SataCmd)->Arg(8)->Arg(128);

// The layer's own work without any device: building and translating a block.
void BM_TranslateToSat(benchmark::State& state) {
  gbU2AMode = 1;
  route::ClearPortAtaRoutes();
  CSataCmd cmd(1);
  const uint8_t block48[16] = {0x08, 0xF2, 0x48, 0x25, 0x08, 0, 0x78, 0x56, 0x34, 0x12, 0xBC, 0x9A};
  uint8_t b[16];
  for (auto _ : state) {
    std::memcpy(b, block48, 16);
    cmd.TranslateToSat(b);
    benchmark::DoNotOptimize(b);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TranslateToSat);

// What every command pays for reading its time-out from ".\param.ini" (read at every call).
void BM_ReadScsiTimeOut(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(satasettings::ReadScsiTimeOut());
}
BENCHMARK(BM_ReadScsiTimeOut);

}  // namespace
