// Cost of the simulated station: a drive command answered through the device I/O layer (open,
// SCSI pass-through, SAT decoding, close) against the drive model called directly.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/device_io.h"
#include "sim/controller.h"
#include "tests/support/sim_fixture.h"

namespace {

void BM_IdentifyThroughDeviceIo(benchmark::State& state) {
  testsupport::SimStation sim(testsupport::SimDrives(1));
  uint8_t buffer[512];
  for (auto _ : state) {
    auto handle = platform::OpenDevice("\\\\.\\PhysicalDrive1");
    platform::ScsiRequest request;
    const uint8_t cdb[] = {0xA1, 0x08, 0x0E, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0xEC};
    std::memcpy(request.cdb, cdb, sizeof(cdb));
    request.direction = platform::DataDirection::kIn;
    request.data = buffer;
    request.dataLength = sizeof(buffer);
    benchmark::DoNotOptimize(handle->ScsiPassThrough(request));
  }
}
BENCHMARK(BM_IdentifyThroughDeviceIo);

void BM_IdentifyOnTheModel(benchmark::State& state) {
  sim::DriveConfig config;
  config.serial = "BENCH";
  sim::Controller drive(config);
  uint8_t buffer[512];
  sim::AtaCommand cmd;
  cmd.command = 0xEC;
  cmd.count = 1;
  cmd.protocol = sim::AtaProtocol::kPioIn;
  for (auto _ : state) benchmark::DoNotOptimize(drive.Execute(cmd, buffer, sizeof(buffer)));
}
BENCHMARK(BM_IdentifyOnTheModel);

void BM_ReadDmaExt64KThroughDeviceIo(benchmark::State& state) {
  testsupport::SimStation sim(testsupport::SimDrives(1));
  std::vector<uint8_t> buffer(65536);
  auto handle = platform::OpenDevice("\\\\.\\PhysicalDrive1");
  for (auto _ : state) {
    platform::ScsiRequest request;
    const uint8_t cdb[] = {0x85, 0x15, 0x0E, 0, 0, 0, 128, 0, 0, 0, 0x10, 0, 0, 0x40, 0x25, 0};
    std::memcpy(request.cdb, cdb, sizeof(cdb));
    request.direction = platform::DataDirection::kIn;
    request.data = buffer.data();
    request.dataLength = static_cast<uint32_t>(buffer.size());
    benchmark::DoNotOptimize(handle->ScsiPassThrough(request));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 65536);
}
BENCHMARK(BM_ReadDmaExt64KThroughDeviceIo);

}  // namespace
