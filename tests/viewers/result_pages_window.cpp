// result_pages_window: the RDT Result and LaterBad Result pages in a window of the wxWidgets back
// end, on the simulated station of the station folder it runs in. On each page in turn it picks a
// port, types a limit and presses Start as an engineer would; once the page's status is up it
// writes DIR/<page>.ready and waits for DIR/<page>.shot (the caller's screenshot), then goes on
// and finally closes the window. Prints each page's status; exits 0 when both pages ended with
// one.
// Usage: result_pages_window SIM_FILE DIR RDT_PORT LATERBAD_PORT
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "device/root_device.h"
#include "device/route_state.h"
#include "drive/error_codes.h"
#include "drive/ini_access.h"
#include "drive/station_utils.h"
#include "platform/file_ops.h"
#include "sim/station.h"
#include "ui/backend.h"
#include "ui/color_edit.h"
#include "ui/sheet.h"
#include "ui/wx/wx_backend.h"
#include "viewers/result_pages.h"

namespace {

constexpr int kWaitMs = 60000;

bool WaitFor(const std::function<bool()>& done) {
  for (int waited = 0; waited < kWaitMs; waited += 50) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

// Shows the page, starts it on the port with the limit and waits for its end and the screenshot;
// the page's status text.
std::string Look(ui::PropertySheet& sheet, CResultPage& page, int index, int port,
                 const std::string& limit, const std::string& marker) {
  ui::CallOnUiThread([&] {
    sheet.SetActivePage(index);
    page.OnCbnDropdownPort();
    ui::Control* combo = page.GetDlgItem(CResultPage::kIdPort);
    combo->SetCurSel(combo->FindStringExact(-1, std::to_string(port)));
    page.OnCbnSelchangePort();
    page.SetDlgItemText(CResultPage::kIdLimit, limit);
    page.OnBnClickedStart();
    return 0;
  });
  WaitFor([&] { return !page.TaskRunning(); });
  std::string status;
  ui::CallOnUiThread([&] {
    status = page.GetDlgItemText(CResultPage::kIdStatus);
    return 0;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(700));  // the last paint
  std::ofstream(marker + ".ready") << status << "\n";
  WaitFor([&] { return Exists(marker + ".shot"); });
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: result_pages_window SIM_FILE DIR RDT_PORT LATERBAD_PORT\n");
    return 2;
  }
  const std::string dir = argv[2];
  const int rdtPort = std::atoi(argv[3]);
  const int laterBadPort = std::atoi(argv[4]);
  std::string error;
  std::shared_ptr<sim::Station> station = sim::Station::FromFile(argv[1], &error);
  if (!station) {
    std::fprintf(stderr, "result_pages_window: %s: %s\n", argv[1], error.c_str());
    return 2;
  }
  sim::Activate(station);
  {
    // The drives as the listing library would report them, and the mapping file that lets the
    // pages give them ports.
    std::lock_guard<std::recursive_mutex> lock(g_RootDeviceLock);
    rootdevice::Clear(&g_RootDevice);
    for (const sim::Station::Listed& d : station->ListDrives()) {
      rootdevice::SetEntry(&g_RootDevice, d.index, d.node, d.path);
    }
    rootdevice::SetCount(&g_RootDevice, station->SlotCount());
  }
  MakeDirectoryPath("C:\\MP_SSD_NODE\\");
  if (std::FILE* f = platform::OpenFile("C:\\MP_SSD_NODE\\AutoMapping.ini", "ab")) std::fclose(f);
  InitErrorCodeMap();
  gbU2AMode = driveini::ReadInt(kRUZeriSettingPath, "General Info", "ZN_U2A", 1) != 0 ? 1 : 0;
  ui::CColorEdit::SetSettingReader([](const std::string& key, int defaultValue) {
    return driveini::ReadInt(kRUZeriSettingPath, "General Info", key.c_str(), defaultValue);
  });

  if (!ui::wx::StartToolkit(argc, argv, &error)) {
    std::fprintf(stderr, "result_pages_window: %s\n", error.c_str());
    sim::Deactivate();
    return 2;
  }
  ui::SetBackend(ui::wx::GetWxBackend());
  std::string statuses[2];
  {
    ui::PropertySheet sheet("Result pages");
    CPropertyPage_RDTResult rdt;
    CPropertyPage_LBResult laterBad;
    sheet.AddPage(&rdt);
    sheet.AddPage(&laterBad);
    std::thread driver([&] {
      statuses[0] = Look(sheet, rdt, 0, rdtPort, "2", dir + "/rdt");
      statuses[1] = Look(sheet, laterBad, 1, laterBadPort, "2%", dir + "/laterbad");
      ui::CallOnUiThread([&] {
        sheet.EndDialog(ui::kIdOk);
        return 0;
      });
    });
    sheet.DoModal();
    driver.join();
  }
  ui::DiscardPosted();
  ui::SetBackend(nullptr);
  ui::wx::StopToolkit();
  sim::Deactivate();
  std::printf("RDT Result: %s\nLaterBad Result: %s\n", statuses[0].c_str(), statuses[1].c_str());
  return statuses[0].empty() || statuses[1].empty() ? 1 : 0;
}
