// The Set Param page: Create Ini and the drive detections.
#include <cstdlib>
#include <memory>

#include "device/route_state.h"
#include "device/sata_tester_port.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "settings/third_page.h"
#include "ui/backend.h"

namespace settings {

namespace {

std::string FlashTypeOf(const CSlotWorker& w) {
  struct Flag {
    bool set;
    const char* name;
  } const flags[] = {{w.m_bTLCFlash && w.m_bPageSize16K, "TLC_16K"},
                     {w.m_bMLCFlash && w.m_bPageSize16K, "MLC_16K"},
                     {w.m_bSLCFlash && w.m_bPageSize16K, "SLC_16K"},
                     {w.m_bTLCFlash && w.m_bPageSize8K, "TLC_8K"},
                     {w.m_bMLCFlash && w.m_bPageSize8K, "MLC_8K"},
                     {w.m_bSLCFlash && w.m_bPageSize8K, "SLC_8K"},
                     {w.m_bMLCFlash && w.m_bPageSize4K, "MLC_4K"},
                     {w.m_bSLCFlash && w.m_bPageSize4K, "SLC_4K"},
                     {w.m_bMLCFlash && w.m_bPageSize2K, "MLC_2K"},
                     {w.m_bSLCFlash && w.m_bPageSize2K, "SLC_2K"},
                     {w.m_bMLCFlash != 0, "MLC"},
                     {w.m_bSLCFlash != 0, "SLC"}};
  for (const Flag& f : flags) {
    if (f.set) return f.name;
  }
  return "";
}

}  // namespace

uint32_t RoundTypedCapacity(uint32_t mb) {
  if (mb > 820) {
    uint32_t gb = mb / 1024;
    if (static_cast<double>(mb % 1024) > 819.2) ++gb;
    return gb * 1024;
  }
  for (uint32_t p : {8u, 16u, 32u, 64u, 128u, 256u, 512u, 1024u}) {
    if (0.8 * p < mb && mb < 1.2 * p) return p;
  }
  return mb;
}

bool CThirdPropertyPage::DetectTesters() {
  if (!m_tester) m_tester = std::make_unique<CSataTesterPort>();
  bool found = m_tester->DetectTesters();
  if (found) {
    found = false;
    for (uint32_t port = 0; port < 25; ++port) found = found || m_tester->SlotDrive(port) != 0;
  }
  if (!found) ui::MessageBox(this, "Detect SATA Tester failed !!!", "", ui::kMbOk);
  return found;
}

bool CThirdPropertyPage::DetectDriveForCreate() {
  if (!DetectTesters()) return false;
  const std::string fwName = driveini::Trim(GetDlgItemText(kIdcFwName));
  std::unique_ptr<CSlotWorker> worker;
  bool anyPort = false;
  uint32_t device = 0;
  for (uint32_t port = 0; port < 25 && !worker; ++port) {
    device = m_tester->SlotDrive(port);
    if (device == 0) continue;
    anyPort = true;
    // The tester-power flag is set: without it the bring-up cannot read the card.
    auto candidate = std::make_unique<CSlotWorker>(static_cast<int>(device), m_nControllerCode,
                                                   m_strMpBinPath, false, true);
    candidate->SetLogFileNames(m_nStation);
    if (candidate->OpenDeviceForSettings(true, m_bDevSlp, fwName, false)) {
      worker = std::move(candidate);
    } else {
      AddMessage(candidate->m_strErrorMsg);
      AddMessage(platform::Format("Device-%u Get Info Failed!!!", device));
    }
  }
  if (!worker) {
    if (!anyPort) ui::MessageBox(this, "Don't Get SATA Tester!!!", "", ui::kMbOk);
    return false;
  }
  m_strFlashType = FlashTypeOf(*worker);
  if (!SetFlashMakerName(static_cast<uint8_t>(worker->m_nFlashMakerCode))) {
    AddMessage(platform::Format("Device-%u, GetFlashMaker() Failed !!!", device));
    AddMessage(platform::Format("MakeCode=%02x, DeviceCode=%02x", worker->m_nFlashMakerCode,
                                worker->m_nFlashDeviceCode));
    return false;
  }
  m_nFlashCapacityMb = worker->m_PhysicalSize;
  m_nFlashNumber = worker->m_nCECount;
  m_strFlashId = worker->m_strFlashID;
  m_nDriveDdrSize = worker->m_dwDDRSizeMB;
  m_nSataGen = static_cast<int>(worker->m_nSataGen);
  m_nChannels = worker->m_nCENumberMode;
  m_bHalfCapacity = false;
  worker.reset();

  int index = FindFlashIndex(m_strFlashId, m_nFlashNumber, false, "", "");
  std::string text = platform::Format(
      "Maker:%s\n Type:%s\n ID:%s\n Cap:%u\n FlashNum: %u\n Channel:%u\n flash index: %d",
      m_strFlashMaker.c_str(), m_strFlashType.c_str(), m_strFlashId.c_str(), m_nFlashCapacityMb,
      m_nFlashNumber, m_nChannels, index);
  if (index == 0) text += ", Not in flash list";
  SelectEntry(kIdcFlash, index);
  OnCbnSelchangeFlash();
  ui::MessageBox(this, text, "", ui::kMbOk);
  return true;
}

void CThirdPropertyPage::OnBnClickedCreateIni() {
  if (gbU2AMode) {
    ui::MessageBox(this, "Not in Tester mode!!", "", ui::kMbOk);
    return;
  }
  const std::string path = driveini::Trim(GetDlgItemText(kIdcPath));
  if (!CheckMpBinFile()) return;
  ClearMessages();
  AddMessage("Create param.ini file now ...");
  StartAnimation();
  EnableCommandButtons(false, true);
  auto abort = [&](const std::string& message) {
    AbortWrite();
    if (!message.empty()) ui::MessageBox(this, message, "", ui::kMbOk);
  };

  m_strWorkingOrder = driveini::Trim(GetDlgItemText(kIdcWorkingOrder));
  m_strModelName = driveini::Trim(GetDlgItemText(kIdcModelName));
  m_sn.start = driveini::Trim(GetDlgItemText(kIdcStartSerial));
  if (m_sn.start.size() > 8 && !Checked(kIdcSameSerial)) {
    abort("Key-In serial number Length must <= 8 digital !!");
    return;
  }
  SelectEntry(kIdcController, 0);
  m_strControllerType = "ZN7408";
  if (!DetectDriveForCreate()) {
    abort("Get Card Info Failed !!!");
    return;
  }
  uint32_t typed = 0;
  const uint32_t typedDdr =
      static_cast<uint32_t>(std::atoi(driveini::Trim(GetDlgItemText(kIdcDdrSize)).c_str()));
  if (m_nStation != 0) {
    if (!ParseTypedCapacity(GetDlgItemText(kIdcTotalCapacity), &typed)) {
      abort("The value Unit of Total Capacity must be MB/GB/TB.");
      return;
    }
    typed = RoundTypedCapacity(typed);
    if (m_bHalfCapacity) typed /= 2;
    if (typed != m_nFlashCapacityMb) {
      abort(platform::Format(
          "Key In Total Capacity: %uMB\n        Not Matched\nCard actually size: %uMB !!!\n\n",
          typed, m_nFlashCapacityMb));
      return;
    }
    if (typedDdr != m_nDriveDdrSize) {
      abort(platform::Format(
          "Key In DDR Size: %uMB\n        Not Matched\nDevice used DDR size: %uMB !!!\n\n",
          typedDdr, m_nDriveDdrSize));
      return;
    }
    uint32_t compared = m_bHalfCapacity ? typed * 2 : typed;
    uint32_t expected = compared <= 32768 ? 8 : 32;
    if (m_nDriveDdrSize != expected &&
        ui::MessageBox(this,
                       "DDR setting size Not matched with default.\r\n <=256GB->256MB, "
                       "=512GB->512MB, =1TB->1024MB.\r\nContinue?",
                       "", ui::kMbYesNo) != ui::kIdYes) {
      abort("");
      return;
    }
  }
  m_nBurnInMark = Checked(kIdcCheckBurnInMark) ? 1 : 0;
  m_nSetSsdSizeGb = 0;
  if (m_nStation != 0 && Checked(kIdcSetSsdSize)) {
    m_nSetSsdSizeGb =
        static_cast<uint32_t>(std::atoi(driveini::Trim(GetDlgItemText(kIdcSsdSize)).c_str()));
    if (static_cast<uint64_t>(m_nSetSsdSizeGb) * 1024 > typed) {
      abort(platform::Format("Set SSD Size: %u Can't > device Size: %u MB", m_nSetSsdSizeGb * 1024,
                             typed));
      return;
    }
  }
  m_nDdrSize = typedDdr;
  m_bFlashDetected = true;
  // The old file goes only once every check has passed, so a refused Create Ini keeps it.
  platform::DeleteFile(path);
  if (!WriteParamFile()) {
    abort("");
    return;
  }
  StopAnimation();
  EnableCommandButtons(false, true);
  if (Checked(kIdcOpenConfig)) ui::ShellOpen(path, "open");
  ClearMessages();
  AddMessage("Create config. ini file OK.");
}

void CThirdPropertyPage::OnBnClickedDetect() {}

void CThirdPropertyPage::OnBnClickedManual() { BuildFlashList(m_strMpBinPath, true, ""); }

void CThirdPropertyPage::OnBnClickedDetectId() {
  if (!gbU2AMode) {
    ui::MessageBox(this, "Not support tester!!", "", ui::kMbOk);
    return;
  }
}

}  // namespace settings
