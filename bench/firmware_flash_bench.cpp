// Programming a 1.9 MB normal code into a simulated drive's flash with IspToFlash (file read and
// unwrap, header check, seed, pieces each after an access key, program, read-back and compare,
// jump, report lines) against the same pieces and reads sent straight through CSataCmd, so the
// step's own cost shows.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "device/sata_cmd.h"
#include "drive/slot_worker.h"
#include "platform/clock.h"
#include "sim/controller.h"
#include "tests/support/firmware_image_builder.h"
#include "tests/support/sim_slot_fixture.h"

namespace {

constexpr size_t kNormalBytes = 3800 * 512;  // 1.9 MB: the seed, 29 chunks and a remainder
constexpr uint32_t kSeedSectors = 32;
constexpr uint32_t kChunkSectors = 128;

class FlashBench : public testsupport::SimSlotStation {
 public:
  FlashBench()
      : SimSlotStation(testsupport::OneSlotStation("FirmwareState=MPCODE\nProgramSeconds=0\n"),
                       1e6) {
    testsupport::ImageSpec spec;
    spec.sections = {std::vector<uint8_t>(4096, 0x11)};
    spec.normalCode.resize(kNormalBytes);
    for (size_t i = 0; i < kNormalBytes; ++i) spec.normalCode[i] = static_cast<uint8_t>(i * 13);
    m_image = testsupport::BuildImage(spec);
    testsupport::WriteBytes(m_dir.File("MP.bin"), m_image);
    Ini(".\\param.ini", "Device Info", "ISP_MPBINCode", ".\\MP.bin");
    Ini(".\\param.ini", "Device Info", "STR_Bin_En", "1");
    Ini(".\\param.ini", "Options", "LoadFCodeDelayTime", "0");
  }
  void ToMCode() {
    OnDrive([](sim::Controller& d) {
      d.SetState(sim::FirmwareState::kMCode);
      return 0;
    });
  }
  const uint8_t* NormalCode() const { return m_image.data() + m_image.size() - kNormalBytes; }

 private:
  std::vector<uint8_t> m_image;
};

void BM_IspToFlash(benchmark::State& state) {
  FlashBench bench;
  if (!bench.ok()) return state.SkipWithError("no simulated drive");
  auto worker = testsupport::StartedRunWorker();
  for (auto _ : state) {
    bench.ToMCode();
    if (!worker->IspToFlash(false, true, "")) return state.SkipWithError("IspToFlash failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kNormalBytes);
}
BENCHMARK(BM_IspToFlash)->Unit(benchmark::kMillisecond);

// The seed, the pieces, the program command, the header read and the piece reads, each piece
// after an access key, with nothing else.
void BM_SamePiecesThroughCSataCmd(benchmark::State& state) {
  FlashBench bench;
  if (!bench.ok()) return state.SkipWithError("no simulated drive");
  LoadAccessKeySetting();
  CSataCmd cmd(1);
  std::vector<uint8_t> code(bench.NormalCode(), bench.NormalCode() + kNormalBytes);
  std::vector<uint8_t> back(kChunkSectors * 512);
  uint32_t body = static_cast<uint32_t>(kNormalBytes / 512) - kSeedSectors;
  uint32_t chunks = body / kChunkSectors;
  uint32_t rest = body % kChunkSectors;
  auto piece = [&](uint32_t c) { return code.data() + 16384 + size_t{c} * kChunkSectors * 512; };
  for (auto _ : state) {
    bench.ToMCode();
    bool ok = cmd.SetAPKey(true) == 1 && cmd.VenderSendSeed(code.data(), kSeedSectors);
    for (uint32_t c = 0; ok && c <= chunks; ++c) {
      uint32_t n = c < chunks ? kChunkSectors : rest;
      if (n == 0) break;
      ok = cmd.SetAPKey(true) == 1 && cmd.VenderSendBinfile(piece(c), n, static_cast<BYTE>(c), 1);
    }
    ok = ok && cmd.SetAPKey(true) == 1 && cmd.ISPProgramFlash() == 1;
    ok = ok && cmd.SetAPKey(true) == 1 && cmd.ISPVerifyFlash(back.data(), 8, 0, 0) == 1;
    for (uint32_t c = 0; ok && c <= chunks; ++c) {
      uint32_t n = c < chunks ? kChunkSectors : rest;
      if (n == 0) break;
      ok = cmd.SetAPKey(true) == 1 && cmd.ISPVerifyFlash(back.data(), n, static_cast<BYTE>(c), 1);
    }
    if (!ok) return state.SkipWithError("a command failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kNormalBytes);
}
BENCHMARK(BM_SamePiecesThroughCSataCmd)->Unit(benchmark::kMillisecond);

}  // namespace
