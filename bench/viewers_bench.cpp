// Cost of the viewers over their files: the count view of a "#%d.bin" of 100 records and one
// watcher pass over a 10,000-line report, each against one plain read of the same file.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "drive/block_info_record.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_driver.h"
#include "viewers/test_message_dlg.h"

namespace {

struct BenchStation {
  BenchStation() : guard(dir.path()) {
    platform::SetProgramFolder(dir.path());
    dir.Write("Configuration/System/.keep", "");
    static BlockInfoRecord record;
    record.Clear();
    std::memcpy(record.bytes, "SCA2", 4);
    record.SetU32(4, 10);
    std::string bytes;
    for (int i = 0; i < 100; ++i) {
      record.SetEarly(static_cast<uint32_t>(i % 16), 0, 0, static_cast<uint32_t>(i));
      bytes.append(reinterpret_cast<const char*>(record.bytes), BlockInfoRecord::kSize);
    }
    dir.Write("Configuration/Temp/#1.bin", bytes);
    std::string report;
    for (int i = 0; i < 10000; ++i)
      report += "   Step line of the slot report number " + std::to_string(i) + " \r\n";
    dir.Write("r.txt", report);
  }
  ~BenchStation() { platform::SetProgramFolder(""); }
  testsupport::TempDir dir;
  platform::StationFolderGuard guard;
};

void BM_PlainReadBlockInfoFile(benchmark::State& state) {
  BenchStation s;
  std::string bytes;
  for (auto _ : state) {
    platform::ReadHostFile(s.dir.File("Configuration/Temp/#1.bin"), &bytes);
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_PlainReadBlockInfoFile)->Unit(benchmark::kMicrosecond);

void BM_CountViewOf100Records(benchmark::State& state) {
  BenchStation s;
  testsupport::UiDriver ui;
  CTestMessageDlg dialog;
  dialog.m_nPort = 1;
  dialog.Create();
  for (auto _ : state) dialog.OnBad();
  dialog.OnCancel();
  dialog.DestroyWindow();
}
BENCHMARK(BM_CountViewOf100Records)->Unit(benchmark::kMicrosecond);

void BM_PlainReadReport(benchmark::State& state) {
  BenchStation s;
  std::string bytes;
  for (auto _ : state) {
    platform::ReadHostFile(s.dir.File("r.txt"), &bytes);
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_PlainReadReport)->Unit(benchmark::kMicrosecond);

void BM_WatcherPassOver10000Lines(benchmark::State& state) {
  BenchStation s;
  testsupport::UiDriver ui;
  CTestMessageDlg dialog;
  dialog.m_strReportPath = ".\\r.txt";
  dialog.Create();
  dialog.OnCancel();
  ui::Control* box = dialog.GetDlgItem(CTestMessageDlg::kIdReportLines);
  for (auto _ : state) {
    state.PauseTiming();
    box->ResetContent();
    dialog.ResetWatch();
    state.ResumeTiming();
    dialog.WatchReportOnce();
  }
  dialog.DestroyWindow();
}
BENCHMARK(BM_WatcherPassOver10000Lines)->Unit(benchmark::kMicrosecond);

}  // namespace
