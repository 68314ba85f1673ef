#include "app/station_app.h"

#include "app/device_list_lib.h"
#include "app/page_globals.h"
#include "drive/settings_port_map.h"
#include "jobs/barcode_scan.h"
#include "settings/bin_level_page.h"
#include "settings/new_setting_page.h"
#include "settings/scan_sn_dlg.h"
#include "ui/backend.h"
#include "device/route_state.h"
#include "drive/ini_access.h"
#include "drive/station_utils.h"
#include "platform/format.h"
#include "settings/third_page.h"
#include "viewers/bad_table_page.h"
#include "viewers/result_pages.h"

namespace {

CRUZeriApp* g_pApp = nullptr;

}  // namespace

CRUZeriApp* AfxGetApp() { return g_pApp; }

std::string BuildSheetCaption(int portType, const std::string& buildVersion) {
  const char* kind = (portType & 0xFF) == 1 ? "7408 UIN SSD" : "SSD";
  return Format("ZN %s MP Tool %s", kind, buildVersion.c_str());
}

std::string ReadSheetCaption() {
  int portType = driveini::ReadInt(kRUZeriSettingPath, "General Info", "PortType", 0);
  std::string build =
      driveini::ReadText(kRUZeriSettingPath, "General Info", "BuildVersion", "", 261);
  return BuildSheetCaption(portType, build);
}

CRUZeriApp::CRUZeriApp() { g_pApp = this; }

CRUZeriApp::~CRUZeriApp() {
  if (g_pApp == this) g_pApp = nullptr;
}

std::string CRUZeriApp::GetMainPageCtrlText() const {
  return m_ZNMPPage.GetDlgItemText(znmp::kIdFlashIdMask);
}

bool CRUZeriApp::InitInstance() {
  // A bar-code job asks for its drive's serial number in the scan dialog, shown by the UI thread.
  SetBarCodeAsker([](uint32_t slot, std::string* scanned) {
    return ui::CallOnUiThread([slot, scanned] {
             CScanSNDlg dialog;
             dialog.m_nTesterNo = static_cast<int>(slot);
             if (dialog.DoModal() != ui::kIdOk) return 0;
             *scanned = dialog.m_strScannedSN;
             return 1;
           }) == 1;
  });
  // No socket library to start here: nothing in the system uses sockets.
  // The page would show the defaults of a settings file it cannot read; Start refuses to run.
  std::string unreadable = UnreadableSettingsFile(".\\param.ini");
  if (!unreadable.empty()) ui::MessageBox(unreadable);
  CMultiPageStationDlg sheet(ReadSheetCaption());
  settings::CThirdPropertyPage thirdPage;
  CPropertyPage_RDTResult rdtResultPage(PageTabCaption(4));
  CPropertyPage_LBResult laterBadPage(PageTabCaption(5));
  CPropertyPage_DBT badTablePage;
  auto listDevices = [] {
    CDeviceListLib::GetInstance();
    ListDevices();
  };
  auto mappingType = [] { return static_cast<int>(g_nMappingType.load()); };
  badTablePage.m_listDevices = listDevices;
  badTablePage.m_mappingType = mappingType;
  rdtResultPage.m_listDevices = listDevices;
  rdtResultPage.m_mappingType = mappingType;
  laterBadPage.m_listDevices = listDevices;
  laterBadPage.m_mappingType = mappingType;
  CPropertyPage_NewSetting newSettingPage;
  CPropertyPage_BinLevel binLevelPage;

  uint32_t mask = ReadPageMask();
  ui::PropertyPage* pages[kPageBits] = {&m_ZNMPPage,   &thirdPage,     &newSettingPage,
                                        &binLevelPage, &rdtResultPage, &laterBadPage,
                                        &badTablePage};
  for (int bit = 0; bit < kPageBits; ++bit) {
    if (mask & (1u << bit)) sheet.AddPage(pages[bit]);
  }

  CDeviceListLib::GetInstance();
  // The settings pages list drives and keep the mapping type through the shell's own.
  portmap::g_pfnListDrives = &ListDevices;
  portmap::g_pMappingType = &g_nMappingType;
  gbU2AMode = driveini::ReadInt(kRUZeriSettingPath, "General Info", "ZN_U2A", 1) != 0 ? 1 : 0;

  m_pSheet = &sheet;
  if (m_sheetHook) m_sheetHook(sheet);
  sheet.DoModal();
  m_pSheet = nullptr;

  portmap::g_pfnListDrives = nullptr;
  portmap::g_pMappingType = nullptr;
  CDeviceListLib::DeleteInstance();
  SetBarCodeAsker(nullptr);
  // The sheet's destructor destroys the pages' windows first, then its own.
  return false;
}
