// RDT read-out, run state: is the drive running its RDT firmware, did it start and finish its
// run, and its serial number and firmware revision.
//
// Info block 0:  0-5 maker mark "Kestro"; 511 bit 0 MP passed, bit 2 RDT good-card mark.
// IDENTIFY:      20-39 serial number, 46-53 firmware revision (ATA strings);
//                282 RDT status: bit 5 start mark, bit 4 end mark.
#include <cstring>

#include "drive/ata_text.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "platform/format.h"
#include "rdt/rdt_read_out.h"

namespace {

constexpr size_t kGoodCardByte = 511;
constexpr size_t kRdtStatusByte = 282;

// An IDENTIFY text: odd byte then even byte of each word, zero bytes dropped, trimmed.
std::string IdentifyText(const uint8_t* identify, int firstWord, int words) {
  std::string text;
  for (int w = firstWord; w < firstWord + words; ++w) {
    char odd = static_cast<char>(identify[w * 2 + 1]);
    char even = static_cast<char>(identify[w * 2]);
    if (odd != '\0') text.push_back(odd);
    if (even != '\0') text.push_back(even);
  }
  return atatext::Trim(text);
}

}  // namespace

bool CSlotWorker::RdtRunState(RdtReadOut& r, bool runStateOnly) {
  uint8_t* buffer = m_pInfoBlock;
  if (runStateOnly) {
    if (!m_bFlashCodeRunning) {
      return RdtFail("M_T50", "Device NOT run on RDT FW and run on Boot Mode !!!");
    }
    if (m_bRdtFwRunning) return true;
    if (!SetAPKey(true, 300)) return RdtFailFromCore();
    std::memset(buffer, 0, kInfoBlockSize);
    if (!m_pSataCmd->DirectReadInfoBlock(buffer, 0)) {
      if (std::memcmp(buffer, "Kestro", 6) != 0) {
        return RdtFail("I_T45", "Issue ReadInfoPage Command Failed!!!");
      }
      WriteReport("Read Second SystemInfo.");
    }
    uint8_t mark = buffer[kGoodCardByte];
    if ((mark & 0x01) && (mark & 0x04)) {
      return RdtFail("M_T49", "Device run on Normal Code(MP OK), And have RDT Good Card Mark!!!");
    }
    if (mark & 0x01) {
      return RdtFail("M_T23", "Device run on Normal Code(MP OK), Can't get RDT Table.!!!");
    }
    return RdtFail("M_T29", "Device run on Normal Code(MP Fail), Can't get RDT Table.!!!");
  }

  if (!m_bRdtFwRunning) return RdtFail("M_T35", "Device NOT run on RDT FW !!!");
  if (!GetSystemInfo()) return RdtFailFromCore();
  // The limits and the die of every log record divide by the dies per CE.
  if (m_nDiePerCE == 0) return RdtFail("I_T08", "Issue GetSystemInfo Command Failed.");
  std::memset(buffer, 0, kInfoBlockSize);
  if (!m_pSataCmd->IdentifyDevice(buffer)) return RdtFail("I_T06", "Issue Identify Command Fail.");

  if (driveini::ReadInt(g_ParamIniPath, "Options", "Skip_RDT_Status_Check", 0) == 0) {
    uint8_t status = buffer[kRdtStatusByte];
    bool start = (status & 0x20) != 0;
    bool end = (status & 0x10) != 0;
    if (start) {
      WriteReport("   RDT Flash start mark ok.", true);
    } else {
      m_strErrorMsg = Format("   Don't got RDT Flash testing start mark. (%02x)", status);
      WriteReport(m_strErrorMsg, true);
    }
    if (end) {
      WriteReport("   RDT Flash end mark ok.", true);
    } else {
      m_strErrorMsg = Format("   Don't got RDT Flash testing end mark. (%02x)", status);
      WriteReport(m_strErrorMsg, true);
    }
    if (!start && !end) return RdtFail("M_T18", "Don't do RDT Testing !!!");
    if (!start) return RdtFail("M_T24", "RDT Testing not completed !!!");
    if (!end) {
      Fail("M_T24", "RDT Testing not completed !!!");
      r.notCompleted = true;
    }
  }
  r.serial = IdentifyText(buffer, 10, 10);
  m_strFWVersion = IdentifyText(buffer, 23, 4);
  return true;
}
