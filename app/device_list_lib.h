// The device-listing library: loaded once from ".\Configuration\System\" (GetDev, or GetDevSata
// when PortType is 1) and its ListZnDevice handed to every caller that lists the drives into
// g_RootDevice (device/root_device.h).
//
// On this system the library is a shared object beside where the Windows library would be: the
// name "X.dll" is looked for as "libX.so" in the same folder.
//
// Threads: the object is created on the UI thread during start-up, before other threads exist;
// ListDevices may be called from any thread.
#pragma once
#include <cstdint>
#include <string>

#include "device/root_device.h"
#include "platform/dynamic_library.h"

class CDeviceListLib {
 public:
  // The one object; created (and the library loaded) on the first call. A load failure is shown
  // in a message box and leaves the object with null members.
  static CDeviceListLib* GetInstance();
  // Frees the library and the object; the next GetInstance loads it again.
  static void DeleteInstance();

  ~CDeviceListLib();
  CDeviceListLib(const CDeviceListLib&) = delete;
  CDeviceListLib& operator=(const CDeviceListLib&) = delete;

  ListZnDeviceFn m_pListZnDevice = nullptr;    // null when it could not be resolved
  platform::ModuleHandle m_hModule = nullptr;  // null when the library could not be loaded
  std::string m_strLibraryPath;                // the Windows path the object was loaded from

 private:
  CDeviceListLib();
};

// ".\Configuration\System\GetDev.dll", or "...\GetDevSata.dll" for PortType 1.
std::string DeviceListLibraryPath(int portType);
// The host file that stands for a Windows library path: "libX.so" beside where "X.dll" would be.
std::string ListingLibraryHostPath(const std::string& windowsPath);

// Lists the drives into g_RootDevice (request flag set, the library called) and returns the
// device count, clamped to the list's entries; 0 when there is no listing function. Hold
// g_RootDeviceLock across the call and the reads that follow it so that another thread's
// listing cannot rewrite the list in between (the lock is recursive).
uint32_t ListDevices();
