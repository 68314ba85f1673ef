// Port auto-mapping: which listed drive belongs to which of the 24 ports, remembered in
// C:\MP_SSD_NODE\AutoMapping.ini (sections "Port0".."Port23", PortNode / SymbolicLink /
// Symbolic_temp) so a drive in the same connector lands on the same port again.
#include <cstdio>
#include <mutex>
#include <string>

#include "app/auto_mapping_file.h"
#include "app/device_list_lib.h"
#include "app/page_globals.h"
#include "app/znmp_page.h"
#include "device/root_device.h"
#include "device/route_state.h"
#include "drive/flash_id_mask.h"
#include "drive/ini_access.h"
#include "drive/station_utils.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/win_error.h"

using namespace znmp;

namespace automap {

std::string Section(int n) { return Format("Port%d", n); }

std::string ReadKey(int n, const char* key) {
  return driveini::ReadTrimmed(kMappingFile, Section(n).c_str(), key, "", 260);
}

void WriteKey(int n, const char* key, const std::string& value) {
  driveini::WriteText(kMappingFile, Section(n).c_str(), key, value);
}

void DeleteKey(int n, const char* key) {
  platform::WritePrivateProfileStringA(Section(n).c_str(), key, nullptr, kMappingFile);
}

bool IsListed(const std::string& path) { return !path.empty() && path != "NULL"; }

ListedDrive Entry(uint32_t index) {
  return {rootdevice::NodeName(&g_RootDevice, index), rootdevice::DevicePath(&g_RootDevice, index)};
}

}  // namespace automap

using namespace automap;

void CPropertyPage_ZNMP::WriteAutoMapping() {
  std::lock_guard<std::recursive_mutex> mapping(m_mappingLock);
  std::lock_guard<std::recursive_mutex> list(g_RootDeviceLock);
  CDeviceListLib::GetInstance();
  uint32_t count = ListDevices();

  Row rows[kPorts];
  for (uint32_t i = 0; i < m_SlotDevice.size(); ++i) m_SlotDevice[i] = 0;
  for (uint32_t i = 0; i < kSlotDeviceEntries; ++i) g_SlotDevice[i] = 0;

  m_strMappingFileError.clear();
  if (!platform::FileExists(kMappingFile)) {
    if (std::FILE* f = platform::OpenFile(kMappingFile, "ab")) {
      std::fclose(f);
    } else {
      // Without the file no drive is mapped; Start says why.
      m_strMappingFileError = Format("the mapping file %s cannot be written (error %u)",
                                     kMappingFile, platform::GetLastError());
    }
  }
  for (int slot = 1; slot <= kPorts; ++slot) {
    if (ui::CColorEdit* cell = SlotStatusEdit(slot)) {
      cell->SetColors2(ui::Rgb(0, 0, 0), ui::GetSysColor(ui::kColorGrayText));
      cell->SetWindowText("");
      cell->Invalidate();
    }
    if (ui::Control* bar = SlotProgress(slot)) bar->SetPos(0);
  }
  if (!platform::FileExists(kMappingFile)) return;

  // The recorded owners, with the paths they have now.
  for (int n = 0; n < kPorts; ++n) rows[n].node = ReadKey(n, "PortNode");
  for (int n = 0; n < kPorts; ++n) {
    if (rows[n].node.empty()) {
      WriteKey(n, "SymbolicLink", "");
      WriteKey(n, "PortNode", "");
      continue;
    }
    for (uint32_t j = 0; j < kRootDeviceMaxEntries; ++j) {
      ListedDrive e = Entry(j);
      if (e.path != "NULL" && e.node == rows[n].node) {
        rows[n].path = e.path;
        WriteKey(n, "SymbolicLink", e.path);
        break;
      }
    }
  }

  switch (g_nMappingType.load()) {
    case 0: {
      for (Row& r : rows) r = Row{};
      int row = 0;
      for (uint32_t j = 0; j < count && row < kPorts; ++j) {
        ListedDrive e = Entry(j);
        if (!IsListed(e.path)) continue;
        rows[row] = {e.node, e.path};
        m_SlotDevice[row + 1] = j + 1;
        ++row;
      }
      for (int n = 0; n < kPorts; ++n) {
        if (!rows[n].path.empty() && !rows[n].node.empty()) {
          WriteKey(n, "Symbolic_temp", rows[n].path);
        }
      }
      break;
    }
    case 1: {
      std::string first = ReadKey(0, "PortNode");
      if (!first.empty() && first != "NULL") break;  // owners recorded: they stay
      for (int n = 0; n < kPorts; ++n) {
        WriteKey(n, "SymbolicLink", "");
        WriteKey(n, "PortNode", "");
      }
      for (int n = 0; n < kPorts; ++n) {
        ListedDrive e = Entry(static_cast<uint32_t>(n));
        rows[n] = {e.node, e.path};
        WriteKey(n, "SymbolicLink", e.path);
        WriteKey(n, "PortNode", e.node);
        if (IsListed(e.path)) m_SlotDevice[n + 1] = static_cast<uint32_t>(n + 1);
      }
      break;
    }
    case 2: {
      for (uint32_t j = 0; j < kRootDeviceMaxEntries; ++j) {
        ListedDrive e = Entry(j);
        if (!IsListed(e.path)) continue;
        bool known = false;
        for (const Row& r : rows) known = known || (!r.node.empty() && r.node == e.node);
        if (known) continue;
        for (int n = 0; n < kPorts; ++n) {
          if (rows[n].node.empty() && rows[n].path.empty()) {
            rows[n] = {e.node, e.path};
            WriteKey(n, "SymbolicLink", e.path);
            WriteKey(n, "PortNode", e.node);
            break;
          }
        }
      }
      break;
    }
    default:
      break;
  }

  for (uint32_t j = 0; j < kRootDeviceMaxEntries; ++j) {
    ListedDrive e = Entry(j);
    if (!IsListed(e.path)) continue;
    for (int n = 0; n < kPorts; ++n) {
      if (rows[n].path.empty()) continue;
      if (platform::EqualsNoCase(e.node, rows[n].node)) {
        m_SlotDevice[n + 1] = j + 1;
        g_SlotDevice[n + 1] = j + 1;
      }
    }
  }
}

void CPropertyPage_ZNMP::OnBnClickedMappingByHub() {
  if (!gbU2AMode) return;
  int mode = IsDlgButtonChecked(kIdMappingByHub) ? 1 : 2;
  CheckDlgButton(kIdMappingByDriveNo, mode == 2 ? 1 : 0);
  g_nMappingType = mode;
  driveini::WriteText(kRUZeriSettingPath, "General Info", "MappingType", Format("%d", mode));
  UpdateData(false);
}

void CPropertyPage_ZNMP::OnBnClickedMappingByDriveNo() {
  if (!gbU2AMode) return;
  int mode = IsDlgButtonChecked(kIdMappingByDriveNo) ? 2 : 1;
  CheckDlgButton(kIdMappingByHub, mode == 1 ? 1 : 0);
  g_nMappingType = mode;
  driveini::WriteText(kRUZeriSettingPath, "General Info", "MappingType", Format("%d", mode));
  UpdateData(false);
}

void CPropertyPage_ZNMP::OnBnClickedMappingLock() {
  if (!gbU2AMode) return;
  if (IsDlgButtonChecked(kIdMappingLock)) {
    g_bMappingLock = 1;
  } else {
    g_bMappingLock = 0;
    platform::DeleteFile(kMappingFile);
  }
  driveini::WriteText(kRUZeriSettingPath, "General Info", "MappingLock",
                      Format("%d", static_cast<int>(g_bMappingLock.load())));
}

void CPropertyPage_ZNMP::OnBnClickedResetMap() {
  if (!gbU2AMode) return;
  platform::DeleteFile(kMappingFile);
}

void CPropertyPage_ZNMP::OnDestroy() {
  SetMainPageFlashIdMaskProvider(nullptr);  // the box goes with the window
  ui::PropertyPage::OnDestroy();
  KillTimer(kTimerCustomMode);
  JoinPageThreads();
  if (platform::FileExists(kMappingFile)) {
    for (int n = 0; n < kPorts; ++n) DeleteKey(n, "Symbolic_temp");
  }
  if (g_bMappingLock == 0) platform::DeleteFile(kMappingFile);
}
