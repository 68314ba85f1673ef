// The flash-ID and controller-firmware check of the flows: finds the flash number whose ID
// matches the configured Flh_ID under the page's mask, records that ID, and stops flash of the
// group that needs the controller firmware "SBRM07.0" when the drive runs another one.
#include <cstring>
#include <string>

#include "device/route_state.h"
#include "device/sata_cmd.h"
#include "drive/ata_text.h"
#include "drive/flash_id_mask.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "platform/format.h"

namespace {

constexpr uint32_t kPage = 512;
constexpr int kFlashNumbers = 64;
constexpr uint32_t kKeyDelayMs = 300;
const char* const kGroupFirmware = "SBRM07.0";

// Configured IDs of the flash that needs the group's firmware, besides makers 0xB5 and 0xEC.
const char* const kGroupIds[] = {"2c c3 08 32 e6 00 00", "89 c3 08 32 e6 00 00",
                                 "2c D3 1C 32 C6 00 00", "89 D3 1C 32 C6 00 00"};

}  // namespace

bool CSlotWorker::CheckFlashID() {
  if (!BuffersReady()) return false;
  std::string expected =
      platform::ToLower(driveini::ReadTrimmed(g_ParamFDBIniPath, "Flash Info", "Flh_ID", "", 40));
  std::string mask = GetMainPageFlashIdMaskText();
  uint8_t id[kPage] = {};
  for (int n = 0; n < kFlashNumbers; ++n) {
    if (!SetAPKey(true, kKeyDelayMs)) return false;
    std::memset(id, 0, kPage);
    if (m_pSataCmd->GetFlashID(id, static_cast<BYTE>(n)) == 0) {
      Fail("I_x09", "Issue GetFlashID Command Failed.");
      return false;
    }
    if (!flashid::IsPresent(id)) continue;
    m_bFlashIDAdjusted = flashid::Normalise(id) ? 1 : 0;
    if (flashid::MaskedEqual(platform::WithoutBlanks(expected),
                             platform::WithoutBlanks(flashid::Text(id)), mask)) {
      break;
    }
  }
  // Without a match the reply of the last flash number stands.
  for (int i = 0; i < 7; ++i) m_dwFlashID[i] = id[i];

  bool needsGroupFirmware = m_dwFlashID[0] == 0xB5 || m_dwFlashID[0] == 0xEC;
  for (const char* groupId : kGroupIds) {
    if (atatext::EqualsNoCase(expected, groupId)) needsGroupFirmware = true;
  }

  m_bICFWIsSBRM07 = 0;
  uint8_t reply[kPage] = {};
  if (!GetICFWName(reply, gbU2AMode != 0)) return false;
  // Four words of two characters each, swapped: IDENTIFY words 23-26, or the start of the
  // controller's own firmware-name page.
  const uint8_t* name = gbU2AMode != 0 ? reply + 46 : reply;
  std::string firmware;
  for (int i = 0; i < 8; i += 2) {
    firmware += static_cast<char>(name[i + 1]);
    firmware += static_cast<char>(name[i]);
  }
  if (atatext::EqualsNoCase(firmware, kGroupFirmware)) {
    m_bICFWIsSBRM07 = 1;
    return true;
  }
  return !needsGroupFirmware;
}
