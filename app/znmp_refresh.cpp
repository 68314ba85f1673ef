// Station refresh and the product information the page shows: working folder, parameter-file
// list, slot flags, log folders, totals, device information and the station PC's identity.
#include <cstdlib>
#include <string>

#include "app/page_globals.h"
#include "app/znmp_page.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/sn_store_path.h"
#include "drive/station_utils.h"
#include "jobs/adapter_info.h"
#include "jobs/run_globals.h"
#include "platform/file_ops.h"
#include "platform/format.h"

using namespace znmp;

namespace {

std::string AfterLastBackslash(const std::string& path) {
  size_t cut = path.rfind('\\');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

std::string DeviceSizeText(int capacityMb, int flashNumber, int ceCount) {
  int size = capacityMb;
  if (ceCount >= 1 && ceCount <= 16 && flashNumber != 0) size = size / flashNumber * ceCount;
  if (size < 1024) return Format("%d MB", size);
  return Format("%d GB", size / 1024);
}

void CPropertyPage_ZNMP::RefreshStationInfo() {
  std::vector<platform::FoundFile> found = platform::FindFiles(".\\*.*");
  if (!found.empty()) {
    const std::string& full = found.front().fullPath;
    size_t cut = full.rfind('\\');
    if (cut != std::string::npos) g_CurrentFolder = full.substr(0, cut + 1);
  }
  m_strLogRoot = " ";
  m_bForceIniFile = 0;
  BuildParamFileList();
  m_SlotEnabled.fill(1);
  g_IspResultNumber = 0;
  SetupSnLogPath();

  const char* const kTotals[] = {"%s\\Total_Init.log", "%s\\Total_QC.log", "%s\\Total_Debug.log"};
  std::string totalLog;
  for (const char* form : kTotals) {
    std::string path = Format(form, m_strLogRoot.c_str());
    if (platform::FileExists(path)) {
      totalLog = path;
      break;
    }
  }
  if (totalLog.empty()) {
    SetDlgItemText(kIdTotal, "0");
    SetDlgItemText(kIdGood, "0");
    SetDlgItemText(kIdBad, "0");
  } else {
    SetDlgItemText(kIdTotal, driveini::ReadText(totalLog, "Total Results", "Total", "", 255));
    SetDlgItemText(kIdGood, driveini::ReadText(totalLog, "Total Results", "Good", "", 255));
    SetDlgItemText(kIdBad, driveini::ReadText(totalLog, "Total Results", "Bad", "", 255));
  }

  ShowDeviceInfo();

  m_nScanField = 1;
  std::string mac = GetStationMacAddress();
  driveini::WriteText(kMacAddressFilePath, "PC Info", "MAC_Address", mac);
  g_strMacAddress = mac;
  g_strComputerName = driveini::ComputerName(16);

  m_nJobMode = 0;
  UpdateData(false);
}

void CPropertyPage_ZNMP::ShowRdtSettings() {
  SetDlgItemText(kIdCycle, driveini::ReadTrimmed(g_ParamFDBIniPath, "RDT", "Cycle", "", 250));
  SetDlgItemText(kIdCycleSlc,
                 driveini::ReadTrimmed(g_ParamFDBIniPath, "RDT", "Cycle_SLC", "", 250));
  SetDlgItemText(kIdEccThreshold,
                 driveini::ReadTrimmed(g_ParamFDBIniPath, "RDT", "ECC_threshold", "", 250));
  SetDlgItemText(kIdSlcEccThreshold,
                 driveini::ReadTrimmed(g_ParamFDBIniPath, "RDT", "SLC_ECC_threshold", "", 250));
}

void CPropertyPage_ZNMP::ClearInfoList(ui::Control* list) {
  if (list) list->ResetContent();
}

void CPropertyPage_ZNMP::ShowDeviceInfo() {
  ui::Control* list = GetDlgItem(kIdInfoList);
  ClearInfoList(list);
  if (list) list->ShowWindow(false);

  g_strModelName = driveini::ReadTrimmed(g_ParamIniPath, "General Info", "ModelName", "", 255);

  std::string flhNumber =
      driveini::ReadTrimmed(g_ParamFDBIniPath, "Flash Info", "Flh_Number", "", 255);
  std::string ceCaption = "Flash CE :" + flhNumber;
  bool haveCe = m_nFlashCeCount >= 1 && m_nFlashCeCount <= 16;
  m_nFlashNumber = 0;
  if (haveCe) {
    m_nFlashNumber = std::atoi(flhNumber.c_str());
    ceCaption = "Flash CE :" + Format("%d", m_nFlashCeCount);
  }
  SetDlgItemText(kIdCe, ceCaption);

  std::string flhType = driveini::ReadTrimmed(g_ParamFDBIniPath, "Flash Info", "Flh_Type", "", 255);
  std::string flhId = driveini::ReadTrimmed(g_ParamFDBIniPath, "Flash Info", "Flh_ID", "", 255);
  SetDlgItemText(kIdFlash,
                 "Flash : " + Format("%s %s", flhType.c_str(),
                                     m_strFlashId.empty() ? flhId.c_str() : m_strFlashId.c_str()));

  std::string mpFile = AfterLastBackslash(
      driveini::ReadTrimmed(g_ParamIniPath, "Device Info", "ISP_MPBINCode", "", 255));
  std::string rdtFile = AfterLastBackslash(
      driveini::ReadTrimmed(g_ParamIniPath, "Device Info", "ISP_RDTBINCode", "", 255));

  int capacity = driveini::ReadInt(g_ParamFDBIniPath, "Flash Info", "Flh_Capacity", 0);
  SetDlgItemText(kIdDeviceSize,
                 "Device Size :" + DeviceSizeText(capacity, haveCe ? m_nFlashNumber : 0,
                                                  haveCe ? m_nFlashCeCount : 0));

  std::string store = SnStorePath();
  if (driveini::ReadInt(store, "Options", "UseBarCode", 0) == 1 && g_bAutoRunMode == 0) {
    SetDlgItemText(kIdSerialNumber, "Using Barcode!");
  } else {
    SetDlgItemText(kIdSerialNumber, driveini::ReadText(store, "General Info", "SerialNum",
                                                       "0000000000000000001", 255));
  }
  SetDlgItemText(kIdModelName, g_strModelName);
  SetDlgItemText(kIdFirmwareName,
                 driveini::ReadText(g_ParamIniPath, "Options", "Set Firmware Name", "", 255));

  ShowRdtSettings();

  SetDlgItemText(kIdMpFw, "MP FW :   " + mpFile);
  SetDlgItemText(kIdRdtFw, "RDT FW : " + rdtFile);
  UpdateData(false);
}
