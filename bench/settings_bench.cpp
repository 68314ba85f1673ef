// Cost of the flash list and of the image check over an MP image: BuildFlashRecords and the
// "Load" check of the quick parameter page on a 2 MiB scrambled package of 1,000 flash records,
// against one plain read of the same file.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "drive/path_globals.h"
#include "firmware/image_file.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "settings/flash_list.h"
#include "settings/image_check.h"
#include "tests/support/firmware_image_builder.h"
#include "tests/support/flash_package.h"
#include "tests/support/temp_dir.h"

namespace {

struct BenchStation {
  BenchStation() : guard(dir.path()) {
    platform::SetProfileFlush(false);
    dir.Write("Configuration/System/.keep", "");
    std::vector<testsupport::FlashRecordBytes> records;
    for (int i = 0; i < 1000; ++i) {
      records.push_back(testsupport::MakeFlashRecord(
          static_cast<uint8_t>(i % 12), "PART" + std::to_string(i),
          {0x98, static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 0xb3, 0x76, 0x72, 0x08},
          static_cast<uint8_t>(i % 34), 4));
    }
    testsupport::ImageSpec spec;
    // Filled up to about 2 MiB with the normal code.
    spec.normalCode.assign(2 * 1024 * 1024 - 64 * 1000 - 4096 - 16384 - 1024, 0x5A);
    std::vector<uint8_t> bytes = testsupport::ScrambleWithChecksum(
        testsupport::BuildFlashPackage({testsupport::BuildImage(spec)}, records));
    testsupport::WriteBytes(dir.File("mp.bin"), bytes);
  }
  ~BenchStation() { platform::SetProfileFlush(true); }
  testsupport::TempDir dir;
  platform::StationFolderGuard guard;
};

void BM_BuildFlashList(benchmark::State& state) {
  BenchStation station;
  std::vector<std::string> texts;
  std::string message;
  for (auto _ : state) {
    bool ok =
        settings::BuildFlashRecords(".\\mp.bin", false, "98 10 00 b3 76 72 08", &texts, &message);
    benchmark::DoNotOptimize(ok);
  }
  state.counters["listed"] = static_cast<double>(texts.size());
}
BENCHMARK(BM_BuildFlashList)->Unit(benchmark::kMillisecond);

void BM_CheckImageFile(benchmark::State& state) {
  BenchStation station;
  settings::ImageCheckForm form = settings::MpLoadForm();
  form.emptyIsSizeError = false;
  std::string message;
  for (auto _ : state) {
    if (!settings::CheckImageFile(".\\mp.bin", form, &message)) {
      state.SkipWithError(message.c_str());
      break;
    }
  }
}
BENCHMARK(BM_CheckImageFile)->Unit(benchmark::kMillisecond);

void BM_ReadImageFileOnly(benchmark::State& state) {
  BenchStation station;
  std::vector<uint8_t> bytes;
  for (auto _ : state) {
    uint32_t size = 0;
    uint32_t read = 0;
    benchmark::DoNotOptimize(firmware::ReadImageFile(".\\mp.bin", &bytes, &size, &read));
  }
}
BENCHMARK(BM_ReadImageFileOnly)->Unit(benchmark::kMillisecond);

}  // namespace
