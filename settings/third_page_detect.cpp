// The Set Param page: Create Ini and the drive detections.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "device/route_state.h"
#include "device/sata_tester_port.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/settings_port_map.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/paths.h"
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

// Within the platform's read bound: a named file of gigabytes would exhaust the memory.
bool ReadWholeFile(const std::string& path, std::string* out) {
  return platform::ReadHostFile(platform::HostPath(path), out);
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  platform::UniqueFile file(platform::OpenFile(path, "wb"));
  if (file) std::fwrite(bytes.data(), 1, bytes.size(), file.get());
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
  // What was typed is taken before the detection: the "Flash" list's handler then shows the
  // drive's capacity in the same edit, and the check would compare the drive with itself.
  const std::string typedCapacity = GetDlgItemText(kIdcTotalCapacity);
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
    if (!ParseTypedCapacity(typedCapacity, &typed)) {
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
  // The drive's own DDR size: at EraseAll the edit is not compared with it. The detected-flash
  // flag stays as it is, so a flash outside the list is still "Flash Unknown !!".
  m_nDdrSize = m_nDriveDdrSize;
  // The old file goes only once every check has passed, so a refused Create Ini keeps it; the
  // writer's own refusal (no flash known) puts it back.
  std::string oldFile;
  const bool hadOldFile = ReadWholeFile(path, &oldFile);
  // A file that cannot be kept aside (over the bound, not a regular file) is not replaced.
  if (!hadOldFile && platform::FileExists(path)) {
    abort(platform::Format("Read %s failed !!!", path.c_str()));
    return;
  }
  platform::DeleteFile(path);
  if (!WriteParamFile()) {
    if (hadOldFile) WriteWholeFile(path, oldFile);
    abort("");
    return;
  }
  StopAnimation();
  EnableCommandButtons(false, true);
  if (Checked(kIdcOpenConfig)) ui::ShellOpen(path, "open");
  ClearMessages();
  AddMessage("Create config. ini file OK.");
}

uint32_t CThirdPropertyPage::FirstMappedDevice(portmap::Match match) {
  portmap::BuildPortTable(match, m_portTable);
  for (int port = 0; port <= 24; ++port) {
    if (m_portTable[port] != 0) return m_portTable[port];
  }
  return 0;
}

std::unique_ptr<CSlotWorker> CThirdPropertyPage::NewWorkDevice(uint32_t device) const {
  auto worker = std::make_unique<CSlotWorker>(static_cast<int>(device), m_nControllerCode,
                                              m_strMpBinPath, false, true);
  worker->SetLogFileNames(m_nStation);
  // The page's run flags: its DEVSLP choice is copied; a settings page's object powers the card
  // at the settings voltage, a flag that is set here and never cleared.
  worker->m_bDevSlp = m_bDevSlp ? 1 : 0;
  worker->m_bSettingsPage = 1;
  return worker;
}

void CThirdPropertyPage::OnBnClickedDetect() {
  Enable(kIdcDetect, false);
  uint32_t device = FirstMappedDevice(portmap::Match::kNodeName);
  if (device == 0) {
    ui::MessageBox(this, "Don't Get SATA Tester!!!", "", ui::kMbOk);
    Enable(kIdcDetect, true);
    return;
  }
  std::unique_ptr<CSlotWorker> worker = NewWorkDevice(device);
  if (!worker->GetFlashID(false, false)) {
    AddMessage(worker->m_strErrorMsg);
    worker.reset();
    ui::MessageBox(this, "Device Get Info Failed!!!", "", ui::kMbOk);
    Enable(kIdcDetect, true);
    return;
  }
  m_strFlashId = worker->m_strFlashID;
  BuildFlashList(m_strMpBinPath, false, m_strFlashId);
  int kinds = GetDlgItem(kIdcFlash)->GetCount() - 1;
  std::string message =
      kinds <= 0 ? std::string("Found 0 Flash")
                 : platform::Format("Found %d kind Flash, please Select Your Flash", kinds);
  int index = FindFlashIndex(m_strFlashId, m_nFlashNumber, false, "", "");
  SelectEntry(kIdcFlash, index);
  OnCbnSelchangeFlash();
  worker.reset();
  ui::MessageBox(this, message, "", ui::kMbOk);
  if (ui::Control* flash = GetDlgItem(kIdcFlash)) flash->ShowDropDown(true);
  Enable(kIdcDetect, true);
}

void CThirdPropertyPage::OnBnClickedManual() {
  Enable(kIdcDetect, false);
  Enable(kIdcManual, false);
  BuildFlashList(m_strMpBinPath, true, "");
  // The engineer picks the part: not even "Unknown" is taken for one.
  GetDlgItem(kIdcFlash)->SetCurSel(ui::kErr);
  Enable(kIdcDetect, true);
  Enable(kIdcManual, true);
}

namespace {

// Info-block code of a "Flash Clock" setting in MHz; other numbers are taken as the code.
int ClockCode(int mhz) {
  switch (mhz) {
    case 266:
      return 8;
    case 200:
      return 7;
    case 166:
      return 6;
    case 133:
      return 9;
    case 100:
      return 5;
    case 83:
      return 4;
    case 50:
      return 3;
    case 40:
      return 2;
    case 10:
      return 1;
    default:
      return mhz;
  }
}

}  // namespace

void CThirdPropertyPage::OnBnClickedDetectId() {
  if (!gbU2AMode) {
    ui::MessageBox(this, "Not support tester!!", "", ui::kMbOk);
    return;
  }
  auto box = [&](const std::string& text) { ui::MessageBox(this, text, "", ui::kMbOk); };
  Enable(kIdcDetectId, false);
  uint32_t device = FirstMappedDevice(portmap::Match::kDevicePath);
  if (device == 0) {
    box("Don't Get SATA Tester!!!");
    Enable(kIdcDetectId, true);
    return;
  }
  std::unique_ptr<CSlotWorker> worker = NewWorkDevice(device);
  std::string controller =
      driveini::ReadTrimmed(g_ParamIniPath, "Device Info", "ControllerType", "", 20);
  worker->m_bControllerSupported =
      controller.size() >= 6 && platform::EqualsNoCase(controller.substr(0, 6), "ZN7408") ? 1 : 0;
  worker->CheckRunningCode(3, false, true, "", nullptr);
  if (worker->m_bFlashCodeRunning) {
    box("m_ROMMode");
    if (!worker->m_bRdtFwRunning) {
      std::vector<uint8_t> a(512, 0);
      std::vector<uint8_t> b(512, 0);
      if (!worker->ReadSecondSystemInfo(a.data())) box("Get SMART ID fail!!");
      if (!worker->ReadSmartEntry(b.data())) box("Get SMART ID fail!!");
      for (int n = 0; n < 30; ++n) {
        if (b[16 * n] == 0) continue;
        if ((b[16 * n + 8] | (b[16 * n + 9] << 8)) == 0x0702) {
          box(platform::Format("%s = %d", "Protect Mode", a[2 + 12 * n + 5]));
          break;
        }
      }
    }
  }
  if (worker->m_bBootCodeRunning) box("m_BootMode");
  if (worker->m_bMCodeRunning) box("mCodeMode");
  if (!worker->GetFlashID(false, false)) {
    AddMessage(worker->m_strErrorMsg);
    worker.reset();
    box("Device Get Info Failed!!!");
    Enable(kIdcDetectId, true);
    return;
  }
  if (!worker->GetSystemInfo()) {
    box("GetSystemInfo failed!!");
  } else {
    const uint8_t* p = worker->m_pDataBufB;
    box(platform::Format(" FW ver: %c%c%c%c\r\n FW Date: %c%c%c%c%c%c%c%c%c", p[349], p[348],
                         p[351], p[350], p[352], p[353], p[354], p[355], p[356], p[357], p[358],
                         p[359], p[360]));
  }
  if (!worker->m_bRdtFwRunning) {
    uint8_t record[64] = {};
    uint16_t checksum = 0;
    worker->ReadRDTInfo(record, &checksum);
  }
  if (!worker->DirectInfoBlockSecondSystemInfo(0, false, 0)) {
    box("Read InfoBlock failed!!");
  } else {
    uint8_t* block = worker->m_pWorkBuf2;
    std::memcpy(worker->m_pInfoBlock, block, 512);
    uint32_t word = uint32_t{block[416]} | uint32_t{block[417]} << 8 | uint32_t{block[418]} << 16 |
                    uint32_t{block[419]} << 24;
    uint32_t writeClock = (word & 8) ? (word & 7) + 3 : 0;
    box(platform::Format("Org - Info Block: interface=%d, clock=%d, Write Clock=%u", block[107],
                         block[108], writeClock));
    const std::string stage = GetStageFolderName(m_nStation);
    bool changed = false;
    std::vector<std::string> refused;
    auto setting = [&](const char* key, int at, bool clock) {
      std::string text = driveini::ReadTrimmed(g_ParamIniPath, stage.c_str(), key, "", 10);
      if (text.empty() || text == "0") return;
      int value = std::atoi(text.c_str());
      if (clock) value = ClockCode(value);
      // A value the block's byte cannot hold is not written into the drive.
      if (value < 0 || value > 255) {
        refused.push_back(platform::Format("%s %s does not fit the info block", key, text.c_str()));
        return;
      }
      block[at] = static_cast<uint8_t>(value);
      changed = true;
    };
    setting("Flash Clock", 108, true);
    int update = driveini::ReadInt(kRUZeriSettingPath, "General Info", "MPUpdateClkEnable", 0);
    setting("Flash Interface", 107, false);
    for (const std::string& line : refused) AddMessage(line);
    if (changed && update == 1) {
      if (!worker->DirectInfoBlockSecondSystemInfo(0, true, 0)) {
        box("WriteReadInfoBlock failed!!");
        worker.reset();
        Enable(kIdcDetectId, true);
        return;
      }
      box(platform::Format("New - Info Block: interface=%d, clock=%d", block[107], block[108]));
    }
  }
  std::vector<uint8_t> page(512, 0);
  if (!worker->ReadInfoPage512(page.data())) {
    AddMessage(worker->m_strErrorMsg);
    worker.reset();
    box("Device Get Info Failed!!!");
    Enable(kIdcDetectId, true);
    return;
  }
  m_strFlashId = worker->m_strFlashID;
  std::string text = platform::Format("ID:%s\r\n", m_strFlashId.c_str());
  int k = FindFlashIndex(m_strFlashId, 0, false, "", "");
  if (k > 0) {
    const FlashRecord& r = g_FlashList[k];
    text += platform::Format("PartNo:%s\r\n", RecordPartNumber(r).c_str());
    text += FlashVendorName(r[1]);
    text += platform::Format("Index:%d\r\n", k);
  } else {
    text += "PartNo:Unknown\r\n";
  }
  for (int c = 0; c < 16; ++c) {
    const uint8_t* g = &page[8 * c];
    text += platform::Format("CE_%02d: %02x_%02x_%02x_%02x_%02x_%02x_%02x_%02x\r\n", c, g[0], g[1],
                             g[2], g[3], g[4], g[5], g[6], g[7]);
  }
  box(text);
  Enable(kIdcDetectId, true);
}

}  // namespace settings
