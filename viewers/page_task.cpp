#include "viewers/page_task.h"

#include "drive/ini_access.h"
#include "drive/station_utils.h"
#include "platform/format.h"
#include "platform/host_identity.h"
#include "ui/backend.h"

namespace pagetask {

std::string RootFolder(const char* stationFolder) {
  std::string working = driveini::ReadTrimmed(".\\param.ini", "General Info", "WorkingNo", "", 250);
  std::string computer = platform::ComputerName();
  if (computer.size() > 16) computer.resize(16);
  return Format(".\\%s_%s\\%s", SafePathComponent(working).c_str(),
                SafePathComponent(computer).c_str(), stationFolder);
}

std::string ResultRoot(const char* resultFolder) {
  return Format(".\\_%s\\%s", SafePathComponent(platform::ComputerName()).c_str(), resultFolder);
}

void Join(std::thread* thread, std::mutex* lock, const std::atomic<bool>& running) {
  std::thread t;
  {
    std::lock_guard<std::mutex> guard(*lock);
    t = std::move(*thread);
  }
  if (!t.joinable()) return;
  if (ui::IsUiThread()) {
    while (!ui::WaitDispatching([&] { return !running.load(); }, 50)) {
    }
  }
  t.join();
}

}  // namespace pagetask
