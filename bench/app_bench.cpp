// The production page's own cost of a run: Start on a 24-slot page with 48 simulated drives
// present (24 of them get a job), on the fast test clock, headless. The fixed waits of a
// pass (the last job's start stagger of 1500 + 200 x 24 ms and the 500 ms after the pool) are
// subtracted: overhead_ms is what the page, the pool, the jobs' placeholder flow and the pass
// logs add per Start.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>

#include "app/device_list_lib.h"
#include "app/page_globals.h"
#include "app/znmp_page.h"
#include "device/root_device.h"
#include "device/route_state.h"
#include "drive/path_globals.h"
#include "jobs/run_globals.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/host_identity.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "sim/sim_listing.h"
#include "tests/support/sim_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_driver.h"
#include "ui/sheet.h"

extern "C" int ZnSimListDrives(ZnSimDriveSink sink, void* context);

namespace {

constexpr int kDrives = 48;
constexpr int kSlots = 24;
constexpr double kSpeed = 1000.0;
constexpr double kFixedWaitMs = 1500 + 200 * kSlots + 500;

// The listing library's work, done in process on the simulated station.
void ListSimulatedDrives(ROOT_Device* list) {
  rootdevice::Clear(list);
  int slots = ZnSimListDrives(
      [](void* ctx, uint32_t index, const char* node, const char* path) {
        rootdevice::SetEntry(static_cast<ROOT_Device*>(ctx), index, node, path);
      },
      list);
  rootdevice::SetCount(list, slots < 0 ? 0u : static_cast<uint32_t>(slots));
}

std::string Crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

void BM_StartOn48SimulatedDrives(benchmark::State& state) {
  platform::ClockSpeedGuard fast(kSpeed);
  testsupport::TempDir dir;
  platform::StationFolderGuard guard(dir.path());
  platform::SetProfileFlush(false);
  platform::SetComputerNameOverride("BENCH");
  dir.Write("Configuration/System/RUZeriSetting.ini",
            Crlf("[General Info]\nTestStation=MP\nSlotNumber=24\n"));
  dir.Write("param.ini", Crlf("[General Info]\nMaxCurrent=400\n"));
  g_CurrentFolder = platform::CurrentFolder();
  g_ParamIniPath = ".\\param.ini";
  gbU2AMode = 1;
  testsupport::SimStation sim(testsupport::SimDrives(kDrives));
  testsupport::UiDriver ui;
  CDeviceListLib::GetInstance()->m_pListZnDevice = &ListSimulatedDrives;
  double overheadMs = 0;
  int64_t starts = 0;
  {
    ui::PropertySheet sheet("bench");
    CPropertyPage_ZNMP page;
    sheet.AddPage(&page);
    sheet.Create();
    for (auto _ : state) {
      auto begin = std::chrono::steady_clock::now();
      ui.Click(page, znmp::kIdStart);
      auto end = std::chrono::steady_clock::now();
      overheadMs +=
          std::chrono::duration<double, std::milli>(end - begin).count() - kFixedWaitMs / kSpeed;
      ++starts;
      if (page.m_StartedSlotList.size() != static_cast<size_t>(kSlots)) {
        state.SkipWithError("not every slot got a job");
        break;
      }
    }
    sheet.DestroyWindow();
  }
  state.counters["overhead_ms"] = starts ? overheadMs / static_cast<double>(starts) : 0.0;
  state.counters["jobs"] = kSlots;
  CDeviceListLib::DeleteInstance();
  ui::DiscardPosted();
  platform::SetComputerNameOverride("");
  platform::SetProfileFlush(true);
}
BENCHMARK(BM_StartOn48SimulatedDrives)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

namespace {

// The parameter-file list over a vendor folder of 1,000 files (a tenth of them of the drive's
// flash) against listing the folder alone.
struct ParamFolder {
  ParamFolder() : guard(dir.path()) {
    platform::SetProfileFlush(false);
    dir.Write("Configuration/System/RUZeriSetting.ini", "[General Info]\r\nTestStation=MP\r\n");
    for (int i = 0; i < 1000; ++i) {
      const char* id = i % 10 == 0 ? "2C44643CA91104" : "2C84643CA91104";
      dir.Write(platform::Format("INI_files/ini_Micron(2C)/P%04d_S%d_%s.ini", i, i % 4, id), "");
    }
  }
  ~ParamFolder() { platform::SetProfileFlush(true); }
  testsupport::TempDir dir;
  platform::StationFolderGuard guard;
};

void BM_FindFilesOfTheVendorFolder(benchmark::State& state) {
  ParamFolder folder;
  for (auto _ : state) {
    auto found = platform::FindFiles(".\\INI_files\\ini_Micron(2C)\\*.ini");
    benchmark::DoNotOptimize(found.data());
  }
}
BENCHMARK(BM_FindFilesOfTheVendorFolder)->Unit(benchmark::kMicrosecond);

void BM_BuildParamFileList1000(benchmark::State& state) {
  ParamFolder folder;
  testsupport::UiDriver ui;
  ui::PropertySheet sheet("bench");
  CPropertyPage_ZNMP page;
  sheet.AddPage(&page);
  sheet.Create();
  page.m_strFlashId = "2C 44 64 3C A9 11 04";
  page.SetDlgItemText(znmp::kIdFlashIdMask, "FF036F000F3200");
  for (auto _ : state) page.BuildParamFileList();
  sheet.DestroyWindow();
}
BENCHMARK(BM_BuildParamFileList1000)->Unit(benchmark::kMicrosecond);

}  // namespace
