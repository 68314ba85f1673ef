// Clicks on a slot's cell: the slot's report viewer, or the Flash ID dialog of its drive while
// "Scan all ID" is ticked; at station RDTResult the viewer's Space key restarts the slot.
#include <string>

#include "app/page_globals.h"
#include "app/znmp_page.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/station_utils.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "platform/host_identity.h"
#include "viewers/flash_id_dlg.h"
#include "viewers/test_message_dlg.h"

namespace {

// The report's station prefix as the report writer forms it: MAC_Address of PC_MAC_Address.txt,
// else the computer name, made safe as a file-name component.
std::string StationPrefix() {
  std::string prefix =
      driveini::ReadTrimmed(".\\PC_MAC_Address.txt", "PC Info", "MAC_Address", "", 21);
  if (prefix.empty()) prefix = driveini::ComputerName(64);
  return SafePathComponent(prefix);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

void CPropertyPage_ZNMP::OnCellClicked(int id) { ShowSlotReport(id - znmp::kIdCellFirst + 1); }

void CPropertyPage_ZNMP::ShowSlotReport(int slot) {
  if (slot < 1 || slot > kCells) return;
  if (IsDlgButtonChecked(znmp::kIdScanAllId)) {
    uint32_t device = m_SlotDevice[static_cast<size_t>(slot)];
    if (!m_SlotEnabled[static_cast<size_t>(slot - 1)] || device == 0) return;
    CFlashIDDlg dialog(this);
    dialog.m_nSlot = static_cast<uint32_t>(slot);
    dialog.m_nDeviceIndex = device;
    dialog.m_strMpBinCode =
        driveini::ReadTrimmed(g_ParamIniPath, "Device Info", "ISP_MPBINCode", "", 260);
    dialog.DoModal(this);
    return;
  }
  std::string folder = platform::Format("%s\\D_Reports\\", m_strLogRoot.c_str());
  std::string path =
      platform::Format("%s%s_%d_Report.txt", folder.c_str(), StationPrefix().c_str(), slot);
  std::string absolute =
      GetProgramFolder() + "\\" + Replaced(Replaced(folder, ".\\", ""), "\\\\", "\\");

  CTestMessageDlg dialog(this);
  dialog.m_nPort = static_cast<uint32_t>(slot);
  dialog.m_strReportPath = path;
  dialog.m_strReportFolder = absolute;
  if (ui::CColorEdit* cell = SlotStatusEdit(slot)) {
    // The cell's texts: the code, the message and the result word.
    dialog.m_strErrorCode = cell->GetText1();
    dialog.m_strErrorMsg = cell->GetText2();
    dialog.m_strState = cell->GetText3();
  }
  bool rdtResult = m_nTestStation == 2;
  dialog.m_bEnableChannels = rdtResult ? 1 : 0;
  dialog.DoModal(this);
  if (rdtResult && dialog.m_bClosedByKey && g_bRunning == 0) {
    platform::Sleep(1000);
    OnMenuStart();
  }
}
