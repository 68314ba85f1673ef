// The drive's info code rewritten with the vendor mark, the custom firmware name and a date
// stamp, and the erase of the ISP code.
//
// Info code (512 bytes, the info-block record's layout), the bytes touched here:
//   0-5      "Kestro"
//   78       '3' when a firmware name is written
//   79-86    firmware name, 8 characters, blank-filled, each pair swapped
//   506      bits 0-3 year mod 10, bits 4-7 month
//   507-508  LE u16: bits 0-4 day, 5-9 hour, 10-15 minute
#include <algorithm>
#include <cstring>
#include <string>

#include "device/sata_cmd.h"
#include "drive/ini_access.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "platform/clock.h"

namespace {

constexpr uint32_t kKeyDelayMs = 300;
constexpr uint32_t kInfoCodeSize = 512;
constexpr size_t kNameMarkOffset = 78;
constexpr size_t kNameOffset = 79;
constexpr size_t kNameLength = 8;
constexpr size_t kDateOffset = 506;

}  // namespace

bool CSlotWorker::UpdateInfoCode() {
  if (!BuffersReady()) return false;
  auto fail = [&](const char* message) {
    m_strErrorCode = "M_x04";
    m_strErrorMsg = message;
    WriteErrorReport();
    return false;
  };
  if (!SetAPKey(true, kKeyDelayMs)) return false;
  uint8_t* sector = m_pWorkBuf2;
  std::memset(sector, 0, kInfoCodeSize);
  if (!m_pSataCmd->UpdateInfoCode(sector, true)) return fail("Update Info Code - Read fail!!!");

  uint8_t* info = m_pInfoBlock2;
  std::memcpy(info, sector, kInfoCodeSize);
  std::memcpy(info, "Kestro", 6);
  std::string name = BuildFirmwareName(false, std::string());
  if (driveini::ReadInt(kRUZeriSettingPath, "General Info", "SetCustomFwName", 1) == 0) {
    name.clear();
  }
  if (!name.empty()) {
    // The field holds eight characters; a longer name never runs into the bytes after it.
    if (name.size() > kNameLength) name.resize(kNameLength);
    info[kNameMarkOffset] = 0x33;
    std::memset(info + kNameOffset, ' ', kNameLength);
    for (size_t j = 0; j < name.size(); j += 2) {
      if (j + 1 < name.size()) info[kNameOffset + j] = static_cast<uint8_t>(name[j + 1]);
      info[kNameOffset + j + 1] = static_cast<uint8_t>(name[j]);
    }
  }
  platform::SystemTime now;
  platform::GetLocalTime(&now);
  info[kDateOffset] = static_cast<uint8_t>((now.wYear % 10) | (now.wMonth << 4));
  uint16_t stamp = static_cast<uint16_t>((now.wDay & 0x1F) | (now.wHour & 0x1F) << 5 |
                                         (now.wMinute & 0x3F) << 10);
  info[kDateOffset + 1] = static_cast<uint8_t>(stamp);
  info[kDateOffset + 2] = static_cast<uint8_t>(stamp >> 8);

  std::memcpy(sector, info, kInfoCodeSize);
  if (!SetAPKey(true, kKeyDelayMs)) return false;
  if (!m_pSataCmd->UpdateInfoCode(sector, false)) return fail("Update Info Code - Write fail!!!");
  return true;
}

bool CSlotWorker::EraseIspCode() {
  if (!BuffersReady()) return false;
  if (!SetAPKey(true, kKeyDelayMs)) return false;
  std::memset(m_pWorkBuf2, 0, kInfoCodeSize);
  if (!m_pSataCmd->EraseISPCode(m_pWorkBuf2)) {
    m_strErrorCode = "M_x04";
    m_strErrorMsg = "Erase ISP Code fail!!!";
    WriteErrorReport();
    return false;
  }
  return true;
}
