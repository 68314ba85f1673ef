#include "app/device_list_lib.h"

#include <memory>
#include <mutex>
#include <new>

#include "drive/ini_access.h"
#include "drive/station_utils.h"
#include "platform/paths.h"
#include "ui/backend.h"

namespace {

std::mutex g_instanceLock;
std::unique_ptr<CDeviceListLib> g_instance;

}  // namespace

std::string DeviceListLibraryPath(int portType) {
  // The whole value, as the ATA route flag reads it: 257 is no SATA port type here.
  if (portType == 1) return ".\\Configuration\\System\\GetDevSata.dll";
  return ".\\Configuration\\System\\GetDev.dll";
}

std::string ListingLibraryHostPath(const std::string& windowsPath) {
  size_t cut = windowsPath.find_last_of("\\/");
  std::string folder = cut == std::string::npos ? std::string() : windowsPath.substr(0, cut + 1);
  std::string name = cut == std::string::npos ? windowsPath : windowsPath.substr(cut + 1);
  if (name.size() > 4 && platform::EqualsNoCase(name.substr(name.size() - 4), ".dll")) {
    name = "lib" + name.substr(0, name.size() - 4) + ".so";
  }
  return platform::HostPath(folder + name);
}

CDeviceListLib::CDeviceListLib() {
  int portType = driveini::ReadInt(kRUZeriSettingPath, "General Info", "PortType", 0);
  m_strLibraryPath = DeviceListLibraryPath(portType);
  m_hModule = platform::LoadLibrary(ListingLibraryHostPath(m_strLibraryPath));
  if (!m_hModule) {
    ui::MessageBox("ghDLL_GetDev is NULL");
    return;
  }
  m_pListZnDevice =
      platform::GetProcAddressAs<ListZnDeviceFn>(m_hModule, "@ListZnDevice$qp11ROOT_Device");
  if (!m_pListZnDevice) ui::MessageBox("gLib_ListZnDevice is NULL");
}

CDeviceListLib::~CDeviceListLib() {
  if (m_hModule) platform::FreeLibrary(m_hModule);
  m_hModule = nullptr;
  m_pListZnDevice = nullptr;
}

CDeviceListLib* CDeviceListLib::GetInstance() {
  {
    std::lock_guard<std::mutex> lock(g_instanceLock);
    if (g_instance) return g_instance.get();
  }
  // Built outside the lock: a load failure shows a message box, whose loop may run posted work
  // that lists the drives.
  std::unique_ptr<CDeviceListLib> made(new (std::nothrow) CDeviceListLib());
  if (!made) return nullptr;
  std::lock_guard<std::mutex> lock(g_instanceLock);
  if (!g_instance) g_instance = std::move(made);
  return g_instance.get();
}

void CDeviceListLib::DeleteInstance() {
  std::unique_ptr<CDeviceListLib> gone;
  {
    std::lock_guard<std::mutex> lock(g_instanceLock);
    gone = std::move(g_instance);
  }
}

uint32_t ListDevices() {
  ListZnDeviceFn list = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_instanceLock);
    if (g_instance) list = g_instance->m_pListZnDevice;
  }
  std::lock_guard<std::recursive_mutex> lock(g_RootDeviceLock);
  rootdevice::SetRequestFlag(&g_RootDevice);
  if (!list) {
    rootdevice::SetCount(&g_RootDevice, 0);
    return 0;
  }
  list(&g_RootDevice);
  return rootdevice::Count(&g_RootDevice);
}
