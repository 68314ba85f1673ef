// Scan (button 1272): finds the station's drives. Through the listing library the ports are
// mapped, the first drive's flash picks the parameter file and every slot is identified; behind
// tester bridges each bridge's firmware and USB mode are checked.
#include <memory>
#include <string>

#include "app/page_globals.h"
#include "app/znmp_page.h"
#include "device/route_state.h"
#include "drive/flash_id_page.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "platform/format.h"
#include "ui/backend.h"

using namespace znmp;

namespace {

constexpr int kDeviceKindPage = 11;

// "%d" or "%x" of the text's first character and of its last two characters.
int DecimalOfFirst(const std::string& text) {
  return text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])) ? 0 : text[0] - '0';
}
int HexOfLastTwo(const std::string& text) {
  if (text.size() < 2) return 0;
  return static_cast<int>(std::strtoul(text.substr(text.size() - 2).c_str(), nullptr, 16));
}

}  // namespace

bool CPropertyPage_ZNMP::CheckTesterFirmware(int port, int slot) {
  if (slot < 1 || slot > kMaxConfiguredSlots) return false;
  auto device = std::make_unique<CSlotWorker>(port, 1, slot, m_strLogRoot, nullptr, nullptr);
  bool ok = device->GetTesterFWVersion(false);
  m_TesterFwKind[static_cast<size_t>(slot)] = device->m_nTesterKind;
  if (ok) m_strTesterFwText[static_cast<size_t>(slot)] = device->m_strTesterFwVer;
  return ok;
}

bool CPropertyPage_ZNMP::CheckTesterUsbMode(int port, int slot) {
  if (slot < 1 || slot > kMaxConfiguredSlots) return false;
  auto device = std::make_unique<CSlotWorker>(port, 1, slot, m_strLogRoot, nullptr, nullptr);
  bool ok = device->GetTesterInfoHex();
  m_TesterFwKind[static_cast<size_t>(slot)] = device->m_nTesterKind;
  if (!ok) return false;
  std::string version = driveini::Trim(m_strTesterFwText[static_cast<size_t>(slot)]);
  if (device->m_nTesterKind == 4 && DecimalOfFirst(version) >= 3 && HexOfLastTwo(version) >= 3) {
    m_TesterUsbMode[static_cast<size_t>(slot)] = device->m_nUSBGen;
  }
  return true;
}

// The flash ID and fitted CE count of the drive the object opens.
void CPropertyPage_ZNMP::DetectFlashOf(CSlotWorker* device) {
  uint8_t page[512] = {};
  std::string first;
  int count = 0;
  if (device->ReadInfoPage512(page)) count = CountFlashIdGroups(page, &first);
  m_strFlashId = first;
  m_nFlashCeCount = count;
  m_bForceIniFile = 1;
}

void CPropertyPage_ZNMP::OnScan() {
  m_nTestStation = GetTestStation();
  if (gbU2AMode) {
    WriteAutoMapping();
    std::string binCode =
        driveini::ReadTrimmed(g_ParamIniPath, "Device Info", "ISP_MPBINCode", "", 260);
    auto device = std::make_unique<CSlotWorker>(1, kDeviceKindPage, binCode, false, false);
    DetectFlashOf(device.get());
    if (!IsDlgButtonChecked(kIdLock) && !IsDlgButtonChecked(kIdAutoRun)) {
      BuildParamFileList();
    } else {
      ShowFlashSize();
    }
    if (driveini::ReadInt(g_ParamFDBIniPath, "Options", "Reinit_FlhID", 0) != 0) {
      if (ui::Control* combo = GetDlgItem(kIdIniFile)) combo->ResetContent();
      device->CheckCodeAndIspToPram();
      DetectFlashOf(device.get());
      BuildParamFileList();
      ShowFlashSize();
    }
    device.reset();
    IdentifyAllSlots();
    return;
  }

  bool testerFound = false;
  int testerCount = 0;
  bool allFirmwareGood = true;
  bool allUsbGood = true;
  m_TesterFwMark.fill(0);
  // Earlier Scans' USB-mode marks go with the firmware marks.
  m_TesterUsbMark.fill(0);
  for (int slot = 1; slot <= kMaxConfiguredSlots; ++slot) {
    SetDlgItemText(kIdCellFirst + slot - 1, platform::Format("%d", slot));
    if (ui::CColorEdit* cell = SlotStatusEdit(slot)) {
      cell->SetColors2(ui::GetSysColor(ui::kColorGrayText), 0xFFFFFF);
      cell->SetWindowText("");
      cell->Invalidate();
    }
  }
  if (!m_TesterPort.DetectTesters()) {
    ui::MessageBox(this, "Detect SATA Testers failed !!!", ui::AppTitle(), ui::kMbOk);
  } else {
    for (int slot = 1; slot <= kMaxConfiguredSlots; ++slot) {
      uint32_t drive = m_TesterPort.SlotDrive(static_cast<uint32_t>(slot));
      m_SlotDevice[static_cast<size_t>(slot)] = drive;
      g_SlotDevice[static_cast<size_t>(slot)] = drive;
      if (drive == 0) continue;
      SetDlgItemText(kIdCellFirst + slot - 1, platform::Format("%d", slot));
      if (!CheckTesterFirmware(static_cast<int>(drive), slot)) {
        m_TesterFwMark[static_cast<size_t>(slot)] = 0xF0;
        allFirmwareGood = false;
      }
      if (!CheckTesterUsbMode(static_cast<int>(drive), slot)) {
        m_TesterUsbMark[static_cast<size_t>(slot)] = 0xF0;
        allUsbGood = false;
      }
      testerFound = true;
      ++testerCount;
    }
    if (!testerFound) {
      ui::MessageBox(this, "Detect SATA Testers failed !!!", ui::AppTitle(), ui::kMbOk);
    }
  }
  m_bTesterFound = testerFound ? 1 : 0;
  m_nTesterCount = testerCount;
  if (!allFirmwareGood) {
    for (int slot = 1; slot <= kMaxConfiguredSlots; ++slot) {
      if (m_TesterFwMark[static_cast<size_t>(slot)] == 0) continue;
      bool kind4 = m_TesterFwKind[static_cast<size_t>(slot)] == 4;
      std::string text = platform::Format(
          "Error: T_x08 !\nTesters_%s need update new firmware after V%d.%02x\n",
          platform::Format("%d,", slot).c_str(), kind4 ? 3 : 1, kind4 ? 0x09 : 0x33);
      ui::MessageBox(this, text, ui::AppTitle(), ui::kMbOk);
    }
  }
  int s = m_nTestStation;
  bool usbStation = s == 3 || s == 4 || s == 8 || s == 1 || s == 9 || s == 7;
  if (usbStation && !allUsbGood) {
    for (int slot = 1; slot <= kMaxConfiguredSlots; ++slot) {
      if (m_TesterUsbMark[static_cast<size_t>(slot)] == 0) continue;
      std::string text =
          platform::Format("Error: T_x08 !\nPort_%s Not Under USB_GEN3 mode : %d\n",
                           platform::Format("%d,", slot).c_str(),
                           static_cast<int>(m_TesterUsbMode[static_cast<size_t>(slot)]));
      ui::MessageBox(this, text, ui::AppTitle(), ui::kMbOk);
    }
  }
  UpdateData(false);
}
