// Cost of the viewers over their files: the count view of a "#%d.bin" of 100 records and one
// watcher pass over a 10,000-line report, each against one plain read of the same file; the
// block map of 65,536 bad blocks against reading the report's lines; Get BBT of a 16-CE drive
// against the table read alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "drive/block_info_record.h"
#include "jobs/page_slot_state.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/host_identity.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "tests/support/demo_images.h"
#include "tests/support/sim_slot_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_driver.h"
#include "viewers/bad_table_page.h"
#include "viewers/block_map_dlg.h"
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

// The block map over a scan report of 65,536 bad-block lines against reading its lines.
struct MapReport {
  MapReport() : guard(dir.path()) {
    platform::SetComputerNameOverride("PC1");
    g_ActivePage = kActivePageLaterBadResult;
    std::string report = "Plane Number = 2;\r\nDie Per Flash= 1;\r\nMax Block Per CE= 4096;\r\n";
    char line[160];
    for (int i = 0; i < 65536; ++i) {
      int block = i % 4096;
      std::snprintf(line, sizeof(line),
                    "     Channel:%d,CE:%d,Die:0,Plane:%d;    Early Bad Block_%d (0x%04x)Erase "
                    "Bad-RDT\r\n",
                    (i / 4096) % 2, (i / 8192) % 16, block % 2, block, block);
      report += line;
    }
    dir.Write("_PC1/QC/D_Reports/_1_Report.txt", report);
  }
  ~MapReport() {
    platform::SetComputerNameOverride("");
    g_ActivePage = 0;
  }
  testsupport::TempDir dir;
  platform::StationFolderGuard guard;
};

void BM_ReadLinesOf65536BadBlocks(benchmark::State& state) {
  MapReport s;
  for (auto _ : state) {
    std::FILE* f = platform::OpenFile(".\\_PC1\\QC\\D_Reports\\_1_Report.txt", "r");
    char buffer[255];
    size_t n = 0;
    while (std::fgets(buffer, sizeof(buffer), f)) n += std::strlen(buffer);
    std::fclose(f);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_ReadLinesOf65536BadBlocks)->Unit(benchmark::kMillisecond);

void BM_BlockMapOf65536BadBlocks(benchmark::State& state) {
  MapReport s;
  testsupport::UiDriver ui;
  for (auto _ : state) {
    CBlockMapDlg dialog;
    dialog.m_nSlot = 1;
    dialog.Create();
    benchmark::DoNotOptimize(dialog.m_map[0].GetItemCount());
    dialog.DestroyWindow();
  }
}
BENCHMARK(BM_BlockMapOf65536BadBlocks)->Unit(benchmark::kMillisecond);

// Get BBT on a simulated drive of 16 CEs against the table read alone.
struct BbtStation {
  BbtStation() : station(testsupport::OneSlotStation("CE=16\nBlocksPerPlane=2048\n")) {
    std::vector<uint8_t> image = testsupport::DemoMpBinFile();
    station.m_dir.Write("FW/MP_Demo.bin", std::string(image.begin(), image.end()));
    station.m_dir.Write("out/.keep", "");
    station.Ini(".\\param.ini", "Device Info", "ISP_MPBINCode",
                std::string(".\\") + testsupport::kDemoMpBinName);
  }
  testsupport::SimSlotStation station;
};

void BM_ReadBBTOf16Ces(benchmark::State& state) {
  BbtStation s;
  auto worker = testsupport::StartedRunWorker();
  uint8_t param[64];
  uint16_t checksum = 0;
  for (auto _ : state) benchmark::DoNotOptimize(worker->ReadBBT(param, &checksum));
}
BENCHMARK(BM_ReadBBTOf16Ces)->Unit(benchmark::kMillisecond);

void BM_GetBbtTaskOf16Ces(benchmark::State& state) {
  BbtStation s;
  testsupport::UiDriver ui;
  CPropertyPage_DBT page;
  page.Create();
  s.station.m_dir.Write("drives/c/MP_SSD_NODE/AutoMapping.ini", "");
  ui.DropDown(page, CPropertyPage_DBT::kIdPort);
  ui.Pick(page, CPropertyPage_DBT::kIdPort, "1");
  for (auto _ : state) {
    ui.AnswerFileDialog(".\\out\\b.txt");
    ui.Click(page, CPropertyPage_DBT::kIdGetBbt);
    page.JoinTask();
    if (page.GetDlgItemText(CPropertyPage_DBT::kIdStatus).rfind("Pass", 0) != 0) {
      state.SkipWithError("Get BBT did not pass");
      break;
    }
  }
  page.DestroyWindow();
}
BENCHMARK(BM_GetBbtTaskOf16Ces)->Unit(benchmark::kMillisecond);

}  // namespace
