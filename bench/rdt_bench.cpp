// The RDT read-out of a drive whose bad-block log is 2 MiB (2,000 records, the end of the
// records, then the rest of the log, from a run of four loops), against reading the same 4,096
// sectors through CSataCmd::GetRDTBadBlockLog alone, 128 sectors a command after the access key:
// what the read-out adds to the transfer (the other logs, the walk, the report lines, the
// judgement).
//
// Then the read-out of logs whose every record is a report line: a temperature/time log of
// 32,768 time records (one for each cycle and step) and a bad-block log with a record for every
// block of the default drive (16,384), and a drive claiming the longest temperature/time log a
// 16-bit start sector reaches (65,536 sectors) with a time record in every 8 bytes.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "device/sata_cmd.h"
#include "tests/support/rdt_station.h"

namespace {

using testsupport::BadBlockRecord;
using testsupport::RdtStation;

constexpr uint32_t kLogUnits = 128;  // 16 KB each: 2 MiB, 4,096 sectors

std::unique_ptr<RdtStation> MakeStation() {
  auto station = std::make_unique<RdtStation>("RdtSeconds=3540\nRdtDramSeconds=60\n");
  std::vector<BadBlockRecord> records;
  for (uint32_t i = 0; i < 2000; ++i) {
    BadBlockRecord r;
    r.type = i % 2 ? 2 : 1;
    r.ce = static_cast<uint8_t>(i % 4);
    r.block = static_cast<uint16_t>(i * 2 + 1);
    r.plane = 1;
    records.push_back(r);
  }
  testsupport::Bytes log = testsupport::BadBlockLog(records, 16384);
  log.resize(kLogUnits * 16384, 0);
  station->SetLog(sim::RdtLog::kBadBlock, log);
  // A run of four loops may log 2 MiB on the default drive's 16,384 blocks.
  station->OnDrive([](sim::Controller& d) {
    d.GetRdt().SetLoops(4, 0);
    return 0;
  });
  return station;
}

void BM_ReadRDTLog2MiBBadBlockLog(benchmark::State& state) {
  std::unique_ptr<RdtStation> station = MakeStation();
  if (!station->ok()) {
    state.SkipWithError("no simulated station");
    return;
  }
  for (auto _ : state) {
    station->worker = testsupport::StartedRunWorker();
    station->worker->ClassifyFirmwareWord("RDT");
    station->blockInfo->Clear();
    bool ok = station->Read();
    benchmark::DoNotOptimize(ok);
    if (!ok) state.SkipWithError("read-out failed");
  }
}
BENCHMARK(BM_ReadRDTLog2MiBBadBlockLog)->Unit(benchmark::kMillisecond);

void BM_GetRDTBadBlockLog4096Sectors(benchmark::State& state) {
  std::unique_ptr<RdtStation> station = MakeStation();
  if (!station->ok()) {
    state.SkipWithError("no simulated station");
    return;
  }
  CSataCmd cmd(1);
  std::vector<BYTE> buffer(128 * 512);
  for (auto _ : state) {
    for (uint32_t piece = 0; piece < kLogUnits * 32 / 128; ++piece) {
      cmd.SetAPKey(true);
      if (cmd.GetRDTBadBlockLog(buffer.data(), 0, static_cast<uint16_t>(piece * 128), 128) == 0) {
        state.SkipWithError("read failed");
      }
    }
    benchmark::DoNotOptimize(buffer.data());
  }
}
BENCHMARK(BM_GetRDTBadBlockLog4096Sectors)->Unit(benchmark::kMillisecond);

// A fresh run object and block-info record for each read-out, as a station gives each drive.
bool ReadOnce(RdtStation* station) {
  station->worker = testsupport::StartedRunWorker();
  station->worker->ClassifyFirmwareWord("RDT");
  station->blockInfo->Clear();
  return station->Read();
}

// Time records for cycles 0.., steps 0..15, then the info record and the end mark.
testsupport::Bytes TimeRecords(uint32_t count, bool closed) {
  testsupport::Bytes log;
  log.reserve(count * 8 + 72);
  for (uint32_t i = 0; i < count; ++i) {
    testsupport::Bytes r = testsupport::TemperatureRecord(static_cast<uint8_t>(i / 16), 15,
                                                          static_cast<uint8_t>(i % 16), 0, i);
    log.insert(log.end(), r.begin(), r.end());
  }
  if (closed) {
    testsupport::Bytes info = testsupport::RdtInfo().Encode();
    testsupport::Bytes end = testsupport::TemperatureEnd();
    log.insert(log.end(), info.begin(), info.end());
    log.insert(log.end(), end.begin(), end.end());
  }
  return log;
}

void BM_ReadRDTLog32768TimeRecords(benchmark::State& state) {
  RdtStation station("RdtSeconds=3540\nRdtDramSeconds=60\n");
  if (!station.ok()) {
    state.SkipWithError("no simulated station");
    return;
  }
  station.SetLog(sim::RdtLog::kTemperature, TimeRecords(32768, true));
  for (auto _ : state) {
    bool ok = ReadOnce(&station);
    benchmark::DoNotOptimize(ok);
    if (!ok) state.SkipWithError("read-out failed");
  }
}
BENCHMARK(BM_ReadRDTLog32768TimeRecords)->Unit(benchmark::kMillisecond);

void BM_ReadRDTLogRecordForEveryBlock(benchmark::State& state) {
  RdtStation station("RdtSeconds=3540\nRdtDramSeconds=60\n");
  if (!station.ok()) {
    state.SkipWithError("no simulated station");
    return;
  }
  std::vector<BadBlockRecord> records;
  for (uint32_t i = 0; i < 4 * 4096; ++i) {
    BadBlockRecord r;
    r.type = 2;
    r.ce = static_cast<uint8_t>(i / 4096);
    r.block = static_cast<uint16_t>(i % 4096);
    r.plane = static_cast<uint8_t>(i % 2);
    records.push_back(r);
  }
  station.SetLog(sim::RdtLog::kBadBlock, testsupport::BadBlockLog(records, 16384));
  for (auto _ : state) {
    bool ok = ReadOnce(&station);
    benchmark::DoNotOptimize(ok);
    if (!ok) state.SkipWithError("read-out failed");
  }
}
BENCHMARK(BM_ReadRDTLogRecordForEveryBlock)->Unit(benchmark::kMillisecond);

// The outcome does not matter: what a claim of that length costs the slot.
void BM_ReadRDTLogLongestTemperatureClaim(benchmark::State& state) {
  RdtStation station("RdtSeconds=3540\nRdtDramSeconds=60\n");
  if (!station.ok()) {
    state.SkipWithError("no simulated station");
    return;
  }
  station.SetLog(sim::RdtLog::kTemperature, TimeRecords(65536 * 64, false));
  for (auto _ : state) {
    bool ok = ReadOnce(&station);
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_ReadRDTLogLongestTemperatureClaim)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
