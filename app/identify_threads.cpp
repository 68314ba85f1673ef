// What sits in each port: identify threads (capacity, model, serial number, firmware) after Scan
// and after an arrival, and status threads (running code, SMART, flash, firmware and info-block
// settings) from the elapsed-time button. Each thread writes only its slot's record, whole;
// timer 3 brings the records into the cells.
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "app/page_globals.h"
#include "app/znmp_page.h"
#include "device/root_device.h"
#include "device/route_state.h"
#include "drive/flash_id_page.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "jobs/run_globals.h"
#include "platform/format.h"
#include "platform/paths.h"

using namespace znmp;

namespace {

constexpr ui::COLORREF kIdentifyingBk = 0xFF6400;
constexpr int kDeviceKindPage = 11;

void SetText(SlotInfoRecord* record, const std::string& text) {
  std::memset(record->resultText, 0, sizeof(record->resultText));
  std::memcpy(record->resultText, text.data(),
              std::min(text.size(), sizeof(record->resultText) - 1));
  record->resultPending = 1;
}

// Characters of an IDENTIFY block from byte `from` up to (not including) `to`: each word holds
// two characters, the second byte first.
std::string IdentifyChars(const uint8_t* block, int from, int to) {
  std::string text;
  for (int k = from; k + 1 < to + 1 && k < to; k += 2) {
    text += static_cast<char>(block[k + 1]);
    text += static_cast<char>(block[k]);
  }
  // Zero bytes end the text as the C string would.
  size_t nul = text.find('\0');
  return nul == std::string::npos ? text : text.substr(0, nul);
}

std::string Trim(const std::string& text) { return driveini::Trim(text); }

uint32_t GetU32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

int64_t DiskSizeMB(uint32_t deviceIndex) {
  std::string path = RootDevicePathOfPort(deviceIndex);
  uint8_t geometry[40] = {};
  if (!GetDriveGeometryEx(path.c_str(), geometry)) {
    DebugPrint("Reget disk size");
    std::memset(geometry, 0, sizeof(geometry));
    GetDriveGeometryEx(path.c_str(), geometry);
  }
  int64_t bytes = 0;
  std::memcpy(&bytes, geometry + 24, 8);
  return bytes / 1024 / 1024;
}

void IdentifyingLook(ui::CColorEdit* cell) {
  if (cell) cell->SetColors2(ui::Rgb(0, 0, 0), kIdentifyingBk);
}

void NoDriveLook(ui::CColorEdit* cell) {
  if (cell) cell->SetColors2(ui::Rgb(0, 0, 0), ui::GetSysColor(ui::kColorGrayText));
}

}  // namespace

SlotInfoRecord CPropertyPage_ZNMP::ReadSlotInfo(int slotIndex) {
  std::lock_guard<std::mutex> lock(m_slotInfoLock);
  return m_SlotInfo[static_cast<size_t>(slotIndex)];
}

void CPropertyPage_ZNMP::ClearSlotInfo() {
  std::lock_guard<std::mutex> lock(m_slotInfoLock);
  for (SlotInfoRecord& record : m_SlotInfo) record = SlotInfoRecord{};
}

void CPropertyPage_ZNMP::WriteSlotInfo(int slotIndex, const SlotInfoRecord& record) {
  std::lock_guard<std::mutex> lock(m_slotInfoLock);
  m_SlotInfo[static_cast<size_t>(slotIndex)] = record;
}

bool CPropertyPage_ZNMP::IdentifySlot(int slotIndex) {
  if (slotIndex < 0 || slotIndex >= kMaxConfiguredSlots) return false;
  KillTimer(kTimerIdentify);
  SetTimer(kTimerIdentify, 500);
  for (uint32_t i = 0; i < kMaxSlots; ++i) g_SlotNewPort[i] = 0;
  ui::CColorEdit* cell = SlotStatusEdit(slotIndex + 1);
  // A slot whose job is testing keeps its status and cell: the job owns them until it ends.
  if (m_SlotDevice[slotIndex + 1] != 0 && g_SlotTestState[slotIndex] != kSlotTesting) {
    g_SlotTestState[slotIndex] = kSlotIdle;
    IdentifyingLook(cell);
    StartPageThread([this, slotIndex] { return IdentifySlotThread(this, slotIndex); });
  }
  if (cell) cell->Invalidate();
  return true;
}

void CPropertyPage_ZNMP::StartSlotThreads(uint32_t deviceMask, SlotThreadBody body) {
  for (int slot = 1; slot <= kMaxConfiguredSlots; ++slot) {
    ui::CColorEdit* cell = SlotStatusEdit(slot);
    uint32_t device = m_SlotDevice[slot];
    if (device != 0) {
      IdentifyingLook(cell);
      {
        std::lock_guard<std::mutex> lock(m_slotInfoLock);
        m_SlotInfo[slot - 1].deviceIndex = device & deviceMask;
        m_SlotInfo[slot - 1].identifyAll = 1;
      }
      int index = slot - 1;
      StartPageThread([this, index, body] { return body(this, index); });
    } else {
      NoDriveLook(cell);
    }
    if (cell) cell->Invalidate();
  }
}

void CPropertyPage_ZNMP::IdentifyAllSlots() {
  ClearSlotInfo();
  KillTimer(kTimerIdentify);
  SetTimer(kTimerIdentify, 500);
  StartSlotThreads(0xFF, IdentifySlotThread);
}

uint32_t CPropertyPage_ZNMP::IdentifySlotThread(CPropertyPage_ZNMP* page, int slotIndex) {
  SlotInfoRecord record = page->ReadSlotInfo(slotIndex);
  if (record.deviceIndex == 0) {
    SetText(&record, "Error");
    page->WriteSlotInfo(slotIndex, record);
    return 0;
  }
  auto device = std::make_unique<CSlotWorker>(static_cast<int>(record.deviceIndex), kDeviceKindPage,
                                              "", false, false);
  auto fail = [&](const char* text) {
    SetText(&record, text);
    page->WriteSlotInfo(slotIndex, record);
    return 0u;
  };
  if (!device->CheckRunningCode(3, false, false, "")) return fail("Error-Identify");
  int slots = driveini::ReadInt(kRUZeriSettingPath, "General Info", "SlotNumber", 8);
  int64_t mb = DiskSizeMB(record.deviceIndex);
  int sizeMB = static_cast<int>(mb);

  std::string capacity;
  if (device->m_bBootCodeRunning) {
    capacity = Format("%d MB", sizeMB);
  } else if (device->m_bFlashCodeRunning && !device->m_bRdtFwRunning && record.identifyAll) {
    if (!device->GetSystemInfo()) return fail("Error-SysInfo");
    std::string setSize = driveini::ReadTrimmed(g_ParamIniPath, "Options", "SetSSDSize", "", 21);
    int set =
        (setSize.empty() || setSize == "0") ? device->GetCapacity() : std::atoi(setSize.c_str());
    if (mb > 1024) {
      capacity = slots < 24 ? Format("%d MB*%d(%d) GB", sizeMB, sizeMB / 1024, set)
                            : Format("%d(%d) GB", sizeMB / 1024, set);
    } else {
      capacity = Format("%d(%d) MB", sizeMB, set);
    }
  } else {
    capacity = mb > 1024 ? Format("%d GB", sizeMB / 1024) : Format("%d MB", sizeMB);
  }

  uint8_t block[512] = {};
  if (!device->GetICFWName(block, gbU2AMode != 0)) return fail("Error-Identify");
  std::string model;
  if (slots == 8) {
    model = IdentifyChars(block, 54, 64) + "*" + IdentifyChars(block, 64, 74) + "*" +
            IdentifyChars(block, 74, 84) + "*" + IdentifyChars(block, 84, 94);
  } else {
    model = IdentifyChars(block, 54, 64) + "*" + IdentifyChars(block, 64, 74);
  }
  std::string serial = IdentifyChars(block, 20, 30) + "*" + IdentifyChars(block, 30, 40);
  std::string firmware;
  if (slots == 8) {
    firmware = IdentifyChars(block, 46, 54);
    if (firmware == "SBRM03.0" || firmware == "SBRM07.0") firmware.clear();
  }
  model = Trim(model);
  serial = Trim(serial);
  firmware = Trim(firmware);
  std::string text;
  if (model.empty()) {
    text = capacity;
  } else if (model.back() == '*') {
    text = Format("%s*%s%s*%s", capacity.c_str(), model.c_str(), serial.c_str(), firmware.c_str());
  } else {
    text = Format("%s*%s*%s*%s", capacity.c_str(), model.c_str(), serial.c_str(), firmware.c_str());
  }
  SetText(&record, text);
  page->WriteSlotInfo(slotIndex, record);
  return 1;
}

void CPropertyPage_ZNMP::OnElapsedRightClick() {
  SetDlgItemText(kIdElapsed, GetDlgItemText(kIdElapsed) == "xx:xx:xx" ? "00:00:00" : "xx:xx:xx");
}

void CPropertyPage_ZNMP::OnBnClickedElapsedTime() {
  if (GetDlgItemText(kIdElapsed) != "xx:xx:xx") return;
  m_nTestStation = GetTestStation();
  if (gbU2AMode) {
    WriteAutoMapping();
    if (!IsDlgButtonChecked(kIdLock)) {
      std::string binCode =
          driveini::ReadTrimmed(g_ParamIniPath, "Device Info", "ISP_MPBINCode", "", 260);
      auto device = std::make_unique<CSlotWorker>(1, kDeviceKindPage, binCode, false, false);
      uint8_t page[512] = {};
      std::string first;
      int used = 0;
      // Without the flash IDs the list and its selection stay as they are.
      const bool read = device->ReadInfoPage512(page);
      if (read) used = CountFlashIdGroups(page, &first);
      m_strFlashId = first;
      m_nFlashCeCount = used;
      m_bForceIniFile = 1;
      if (read) BuildParamFileList();
    }
  }
  ClearSlotInfo();
  SetTimer(kTimerIdentify, 500);
  StartSlotThreads(0xFFFFFFFF, SlotStatusThread);
}

uint32_t CPropertyPage_ZNMP::SlotStatusThread(CPropertyPage_ZNMP* page, int slotIndex) {
  SlotInfoRecord record = page->ReadSlotInfo(slotIndex);
  if (record.deviceIndex == 0) {
    SetText(&record, "Error");
    page->WriteSlotInfo(slotIndex, record);
    return 1;
  }
  auto device = std::make_unique<CSlotWorker>(static_cast<int>(record.deviceIndex), kDeviceKindPage,
                                              "", false, false);
  std::string text;
  auto build = [&]() {
    uint8_t identify[512] = {};
    if (!device->CheckRunningCode(4, false, false, "", identify)) {
      text = "Err-Mode";
      return;
    }
    std::string idFw = IdentifyChars(identify, 46, 54);
    if (driveini::ReadInt(kRUZeriSettingPath, "General Info", "SlotNumber", 8) != 8) {
      text = "Err-SlotNo is 8";
      return;
    }
    const bool normal = device->m_bFlashCodeRunning != 0;
    const bool rdt = device->m_bRdtFwRunning != 0;
    if (normal) {
      text = rdt ? "ROM - RDT" : "ROM";
    } else if (device->m_bMCodeRunning) {
      text = "mCode";
    } else if (device->m_bBootCodeRunning) {
      text = "Boot";
    }
    if (normal && !rdt) {
      uint8_t smart[512] = {};
      uint8_t table[512] = {};
      if (!device->ReadSecondSystemInfo(smart) || !device->ReadSmartEntry(table)) {
        text += "*Err-SMART";
        return;
      }
      for (int a = 2, t = 0; (a < 362 || t < 480) && a + 12 <= 512 && t + 16 <= 512;
           a += 12, t += 16) {
        std::string id = Format("%02X", table[t]);
        if (id == "00") continue;
        uint32_t kind = uint32_t{table[t + 8]} | uint32_t{table[t + 9]} << 8;
        const uint8_t* attr = smart + a;
        if (kind == 0x0702) {
          text += "*" + Format("%s = %d", "Protect Mode", attr[5]);
        } else if (kind == 0x0100 || kind == 0x0302) {
          uint64_t raw = 0;
          for (int i = 0; i < 6; ++i) raw |= uint64_t{attr[5 + i]} << (8 * i);
          text += "*" + Format("Smart%s = %d", id.c_str(), static_cast<int>(raw));
        }
      }
    }
    if (!device->GetFlashID(false, false)) {
      text += "*Err-ID";
      return;
    }
    if (!device->GetSystemInfo()) {
      text += "*Err-SysInfo";
      return;
    }
    // A zero byte would end the cell's text here and lose every line after it: show a blank.
    auto ch = [&](int offset) {
      uint8_t c = device->m_pDataBufB[offset];
      return c == 0 ? ' ' : static_cast<char>(c);
    };
    text += Format("*FW ver: %c%c%c%c", ch(0x15D), ch(0x15C), ch(0x15F), ch(0x15E));
    text += Format("*Date: %c%c%c%c%c%c%c%c%c", ch(0x160), ch(0x161), ch(0x162), ch(0x163),
                   ch(0x164), ch(0x165), ch(0x166), ch(0x167), ch(0x168));
    if (normal && !rdt) {
      if (!device->DirectInfoBlockSecondSystemInfo(0, false, 0)) {
        text += "*Err-InfoBlk";
        return;
      }
      uint8_t info[512];
      std::memcpy(info, device->m_pWorkBuf2, sizeof(info));
      std::memcpy(device->m_pInfoBlock, info, sizeof(info));
      uint32_t d1a0 = GetU32(info + 0x1A0);
      int w = (d1a0 & 0x8) ? static_cast<int>(d1a0 & 7) + 3 : 0;
      if (w == 3) w = 0;
      text += Format("*Flash IF=%d*Clock=%d wClk=%d", info[0x6B], info[0x6C], w);
      text += Format("*RDT even=%d*RDT odd=%d", info[0x19F] & 0xF, info[0x19F] >> 4);
      text += Format("*RDT Outer=%d", info[0x19E]);
      text += Format("*Win10TxBenchTrim=%d", (info[0x19D] >> 3) & 1);
      text += Format("*PM1 EN=%d", static_cast<int>((d1a0 >> 24) & 1));
      text += Format("*Cache Size=%d", static_cast<int>((GetU32(info + 0x88) << 2) >> 20));
      text += Format("*Write Sequence=%d", static_cast<int>((d1a0 >> 27) & 3));
      text += (info[0x1D6] & 3) == 0 ? "*IC Version=CD" : "*IC Version=CE";
    }
    std::string name = device->m_strFwName;
    name = name.size() >= 2 ? name.substr(0, name.size() - 2) : std::string();
    text += Format("*Id Ver:%s*%s", idFw.c_str(), name.c_str());
  };
  build();
  SetText(&record, text);
  page->WriteSlotInfo(slotIndex, record);
  return 1;
}
