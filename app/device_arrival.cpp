// Drive arrival and removal while the production page is shown: an arrival places the drive on a
// port by the mapping rules (on a thread of its own) and identifies it; a removal frees the
// port's link, and timer 4 or 5 clears the cell a moment later.
#include <mutex>
#include <string>

#include "app/auto_mapping_file.h"
#include "app/device_list_lib.h"
#include "app/page_globals.h"
#include "app/znmp_page.h"
#include "device/root_device.h"
#include "drive/station_utils.h"
#include "jobs/run_globals.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "ui/backend.h"

using namespace znmp;
using namespace automap;

namespace {

// Device numbers the arrival thread keeps a list index for: 0 to 47.
constexpr int kDeviceNumbers = 48;
// Names of disk interfaces are longer than this.
constexpr size_t kShortestName = 10;

// An arrival names a drive by its device path: a disk interface path, or the device node a
// real drive's listing entry carries ("/dev/sg1").
bool IsDevicePath(const std::string& name) {
  static constexpr char kDeviceNodes[] = "/dev/";
  constexpr size_t kPrefix = sizeof kDeviceNodes - 1;
  if (name.size() > kPrefix && name.compare(0, kPrefix, kDeviceNodes) == 0) return true;
  return name.size() > kShortestName;
}

}  // namespace

void CPropertyPage_ZNMP::StartPageThread(std::function<uint32_t()> body) {
  platform::ThreadHandle thread = platform::CreateThreadObject(0, std::move(body));
  if (!thread) return;
  std::lock_guard<std::mutex> lock(m_threadsLock);
  // Forget the threads that have ended.
  std::vector<platform::ThreadHandle> running;
  for (platform::ThreadHandle& t : m_PageThreads) {
    uint32_t code = 0;
    if (platform::GetExitCodeThread(t, &code) && code == platform::kStillActive) {
      running.push_back(t);
    } else {
      platform::JoinThread(t);
    }
  }
  running.push_back(thread);
  m_PageThreads.swap(running);
}

void CPropertyPage_ZNMP::JoinPageThreads() {
  for (;;) {
    std::vector<platform::ThreadHandle> threads;
    {
      std::lock_guard<std::mutex> lock(m_threadsLock);
      threads.swap(m_PageThreads);
    }
    if (threads.empty()) return;
    for (platform::ThreadHandle& t : threads) {
      // A thread may wait for the UI thread (a message box): keep serving it.
      ui::WaitDispatching([&t] {
        uint32_t code = 0;
        return !platform::GetExitCodeThread(t, &code) || code != platform::kStillActive;
      });
      platform::JoinThread(t);
    }
  }
}

void CPropertyPage_ZNMP::OnDeviceChange(uint32_t event, const std::string& data) {
  platform::Sleep(100);
  if (g_ActivePage != kActivePageProduction) return;
  if (event == ui::kDbtDevNodesChanged) return;
  {
    std::lock_guard<std::recursive_mutex> list(g_RootDeviceLock);
    CDeviceListLib::GetInstance();
    ListDevices();
  }
  if (event == ui::kDbtDeviceArrival && IsCreated()) {
    std::lock_guard<std::recursive_mutex> mapping(m_mappingLock);
    m_strArrivedDevice.clear();
    if (!IsDevicePath(data)) return;
    platform::Sleep(100);
    m_strArrivedDevice = data;
    for (uint32_t i = 0; i < m_SlotDevice.size(); ++i) m_SlotDevice[i] = 0;
    for (uint32_t i = 0; i < kSlotDeviceEntries; ++i) g_SlotDevice[i] = 0;
    StartPageThread([this, data] { return AutoMappingThread(this, data); });
    return;
  }
  if (event == ui::kDbtDeviceRemoveComplete && IsCreated()) {
    std::lock_guard<std::recursive_mutex> mapping(m_mappingLock);
    const bool byLink = g_nMappingType != 0;
    const char* key = byLink ? "SymbolicLink" : "Symbolic_temp";
    for (int n = 0; n < kPorts; ++n) {
      if (!platform::EqualsNoCase(ReadKey(n, key), data)) continue;
      m_SlotRemovedInStart[n] = m_bInStart && !g_bAutoRunMode ? 1 : 0;
      if (byLink) {
        WriteKey(n, key, "");
        KillTimer(kTimerRemovedByLink);
        SetTimer(kTimerRemovedByLink, 100);
      } else {
        DeleteKey(n, key);
        KillTimer(kTimerRemovedByTemp);
        SetTimer(kTimerRemovedByTemp, 100);
      }
      break;
    }
  }
}

uint32_t CPropertyPage_ZNMP::AutoMappingThread(CPropertyPage_ZNMP* page, std::string arrived) {
  bool tooManyDrives = false;
  {
    std::lock_guard<std::recursive_mutex> mapping(page->m_mappingLock);
    std::lock_guard<std::recursive_mutex> list(g_RootDeviceLock);
    CDeviceListLib::GetInstance();
    rootdevice::SetRequestFlag(&g_RootDevice);
    uint32_t count = rootdevice::Count(&g_RootDevice);
    if (count > kRootDeviceMaxEntries) count = kRootDeviceMaxEntries;

    Row rows[kPorts];
    int byNumber[kDeviceNumbers];
    for (int& v : byNumber) v = -1;
    for (uint32_t i = 0; i < page->m_SlotDevice.size(); ++i) page->m_SlotDevice[i] = 0;

    std::string arrivedNode;
    uint32_t arrivedIndex = 0;
    int drives = 0;
    for (uint32_t j = 0; j < count; ++j) {
      ListedDrive e = Entry(j);
      if (e.path != "NULL") {
        int number = -1;
        // Only numbers that fit the table are kept; a larger one is left out.
        if (GetDeviceNumberOfPath(e.path.c_str(), &number) && number >= 0 &&
            number < kDeviceNumbers) {
          byNumber[number] = static_cast<int>(j);
          ++drives;
        }
      }
      if (platform::EqualsNoCase(e.path, arrived)) {
        arrivedNode = e.node;
        arrivedIndex = j + 1;
      }
    }
    if (drives > 0) {
      int k = 0;
      for (int number = 0; number < kDeviceNumbers; ++number) {
        if (byNumber[number] < 0) continue;
        if (k >= kPorts) {
          tooManyDrives = true;
          break;
        }
        rows[k++].node = Entry(static_cast<uint32_t>(byNumber[number])).node;
      }
    }

    auto place = [&](int n) {
      page->m_SlotDevice[n + 1] = static_cast<uint32_t>(n + 1);
      {
        std::lock_guard<std::mutex> lock(page->m_slotInfoLock);
        page->m_SlotInfo[n].deviceIndex = arrivedIndex;
      }
      page->IdentifySlot(n);
    };

    int mode = g_nMappingType;
    if (mode == 0) {
      for (Row& r : rows) r = Row{};
      for (uint32_t i = 0; i < page->m_SlotDevice.size(); ++i) page->m_SlotDevice[i] = 0;
      int row = 0;
      for (uint32_t j = 0; j < count && row < kPorts; ++j) {
        ListedDrive e = Entry(j);
        if (e.path == "NULL") continue;
        rows[row] = {e.node, e.path};
        page->m_SlotDevice[row + 1] = j + 1;
        ++row;
      }
      for (int n = 0; n < kPorts; ++n) {
        if (!ReadKey(n, "Symbolic_temp").empty()) continue;
        WriteKey(n, "Symbolic_temp", arrived);
        place(n);
        break;
      }
    } else if (mode == 1 || mode == 2) {
      bool placed = false;
      for (int n = 0; n < kPorts && !arrivedNode.empty(); ++n) {
        if (platform::EqualsNoCase(ReadKey(n, "PortNode"), arrivedNode)) {
          WriteKey(n, "SymbolicLink", arrived);
          place(n);
          placed = true;
          break;
        }
      }
      for (int n = 0; n < kPorts && !placed; ++n) {
        if (!ReadKey(n, "PortNode").empty()) continue;
        if (!arrivedNode.empty()) {
          WriteKey(n, "PortNode", arrivedNode);
          WriteKey(n, "SymbolicLink", arrived);
          place(n);
        }
        break;
      }
      for (int n = 0; n < kPorts; ++n) {
        rows[n] = {ReadKey(n, "PortNode"), ReadKey(n, "SymbolicLink")};
      }
    }

    for (uint32_t j = 0; j < count; ++j) {
      ListedDrive e = Entry(j);
      if (e.path == "NULL") continue;
      for (int n = 0; n < kPorts; ++n) {
        if (rows[n].path.empty() || !platform::EqualsNoCase(e.node, rows[n].node)) continue;
        page->m_SlotDevice[n + 1] = j + 1;
        g_SlotDevice[n + 1] = j + 1;
        if (platform::EqualsNoCase(e.path, rows[n].path) && g_SlotTestState[n] == kSlotIdle) {
          g_SlotNewPort[n] = j + 1;
        }
      }
    }
  }
  // Shown after the mapping is released: the UI thread may be waiting for the mapping lock.
  if (tooManyDrives) ui::MessageBox("devices are over Max Slot number");
  return 1;
}
