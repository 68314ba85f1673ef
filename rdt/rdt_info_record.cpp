// RDT read-out, the RDT info record of the temperature/time log and the RDT result code.
//
// RDT info record (64 bytes, little-endian):
//   0 "ZNRT"  4 result code  8 u32 bad block number (bits 8-31)  12 u16 flags (bit 1 dynamic CE,
//   bit 2 two-pass program)  14 loop modes  15 u32 options (bit 30 re-test, bit 31 cache test)
//   19 u16 CE map  23 test modes (bits 2/3/4 erase/program/read disabled, 6 read retry, 7 loop
//   counts doubled)  42 u16 test unit number  47/48/49 min/max/temperature  50-53 firmware
//   version  56 SLC loops  57 XLC loops  58 SLC ECC  59 XLC ECC  60 u32 total time (s)
#include <cstring>

#include "drive/ata_text.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "platform/format.h"
#include "rdt/rdt_read_out.h"

namespace {

constexpr size_t kRecordSize = 64;

const char* EnabledIfSet(bool set) { return set ? "Enable" : "Disable"; }
const char* DisabledIfSet(bool set) { return set ? "Disable" : "Enable"; }

}  // namespace

bool CSlotWorker::RdtInfoRecord(RdtReadOut& r) {
  using atatext::GetU16;
  using atatext::GetU32;
  const std::vector<uint8_t>& log = r.temperatureLog;
  // Only a record lying whole inside the log counts.
  for (size_t at = 0; at + kRecordSize <= log.size(); at += 8) {
    if (std::memcmp(log.data() + at, "ZNRT", 4) == 0) {
      std::memcpy(r.info, log.data() + at, kRecordSize);
      r.infoFound = true;
      break;
    }
  }
  if (r.infoFound) {
    const uint8_t* rec = r.info;
    uint16_t ceMap = static_cast<uint16_t>(GetU16(rec + 19));
    if (r.rdtInfoOut) {
      std::memcpy(r.rdtInfoOut, rec, kRecordSize);
      if (r.dynamicCE) {
        r.rdtInfoOut[12] |= 0x02;
        m_wCEMap = ceMap;
      }
      WriteReport(Format("Get CE Map=%x, bIsDynamicCE=%d", ceMap, r.dynamicCE ? 1 : 0), true);
    }
    uint32_t total = GetU32(rec + 60);
    uint32_t hours = total / 3600, minutes = total % 3600 / 60, seconds = total % 60;
    WriteReport(
        Format("RDT total time= %s", Format("%d:%d:%d (h/m/s)", hours, minutes, seconds).c_str()),
        true);
    WriteReport(Format("RDT Info_RDT ECC (XLC/SLC) = %d/%d", rec[59], rec[58]), true);
    int factor = (rec[23] & 0x80) ? 2 : 1;
    WriteReport(Format("RDT Info_RDT Loop = %d/%d", rec[57] * factor, rec[56] * factor), true);
    r.chkFaaXlc = driveini::ReadInt(g_ParamFDBIniPath, "Options", "Chk_FAA_XLC_Cycle", 0);
    r.chkFaaSlc = driveini::ReadInt(g_ParamFDBIniPath, "Options", "Chk_FAA_SLC_Cycle", 0);
    WriteReport(Format("RDT Info_RDT Test Unit Num = %d", GetU16(rec + 42)), true);
    m_nRDTResultCode = rec[4];
    uint32_t flags = GetU16(rec + 12);
    uint32_t options = GetU32(rec + 15);
    WriteReport(Format("Two Pass Program Type = %d", (flags >> 2) & 1), true);
    WriteReport(Format("RDT Info_Erase Mode   = %s", DisabledIfSet(rec[23] & 0x04)), true);
    WriteReport(Format("RDT Info_Program Mode = %s", DisabledIfSet(rec[23] & 0x08)), true);
    WriteReport(Format("RDT Info_Read Mode    = %s", DisabledIfSet(rec[23] & 0x10)), true);
    WriteReport(Format("RDT Info_Read Retry   = %s", EnabledIfSet(rec[23] & 0x40)), true);
    WriteReport(Format("RDT Info_ReTest       = %s", EnabledIfSet(options >> 30 & 1)), true);
    WriteReport(Format("RDT Info_CacheTest    = %s", EnabledIfSet(options >> 31 & 1)), true);
    WriteReport(Format("RDT Info_CE Map    = %04X", ceMap), true);
    if (r.blockInfoOut) r.blockInfoOut->SetU16(BlockInfoRecord::kCEMapOffset, ceMap);
    WriteReport(Format("RDT_MaxTemperature = %d", rec[48]), true);
    WriteReport(Format("RDT_MinTemperature = %d", rec[47]), true);
    WriteReport(Format("RDT_Temperature    = %d", rec[49]), true);
    WriteReport(Format("RDT_TotalTime      = %d:%02d:%02d", hours, minutes, seconds), true);
    std::string version = "=";
    for (size_t i = 51; i <= 53 && rec[i] != 0; ++i) version.push_back(static_cast<char>(rec[i]));
    WriteReport(Format("RDT_FWVersion      %s", version.c_str()), true);
    WriteReport(Format("RDT_FWDate         =%s", r.fwDate.c_str()), true);

    uint32_t code = rec[4];
    if (code == 17) {
      int limit = driveini::ReadInt(g_ParamFDBIniPath, "RDT", "TimeOutLimit_ZN", 0);
      uint32_t totalSeconds = r.longestTime / 1000;
      if (limit != 0) {
        return RdtFail("I_T52", Format("e_RDT_RESULT_FLH_TEST_TIME_OUT,  total %d seconds,  "
                                       "TimeOutLimit %d seconds",
                                       totalSeconds, limit));
      }
      return RdtFail("I_T52",
                     Format("e_RDT_RESULT_FLH_TEST_TIME_OUT,  total %d seconds", totalSeconds));
    }
    if (code == 18) {
      return RdtFail("I_T53", Format("e_RDT_RESULT_FLH_TEST_BB_OVER, Bad Block Number = %d",
                                     GetU32(rec + 8) >> 8));
    }
    if (code == 21) {
      return RdtFail("I_T54", Format("e_RDT_RESULT_SYS_BlK_ERROR, error code = %d", code));
    }
    if (code == 19) {
      return RdtFail("I_T53", Format("e_RDT_RESULT_FLH_ID_ERROR, error code = %d", code));
    }
    if (code == 20) {
      return RdtFail("I_T53", Format("e_RDT_RESULT_FLH_ID_MISS_ERROR, error code = %d", code));
    }
  }
  r.temperatureCsv.Close();

  if (driveini::ReadInt(g_ParamIniPath, "BardCode Setting", "GetSN_From_SelfBNLog", 0) == 1) {
    m_strSelfBurnInSN = r.serial;
    if (r.serial.empty()) {
      return RdtFail("S_T15", "GetSN_From_SelfBNLog is empty, Check used RDT F/W version!");
    }
    m_strDriveSN = r.serial;
  }
  if (!GetFlashID(false, false)) return RdtFailFromCore();
  r.flashIdText =
      Format("%02xh %02xh %02xh %02xh %02xh %02xh %02xh", m_dwFlashID[0], m_dwFlashID[1],
             m_dwFlashID[2], m_dwFlashID[3], m_dwFlashID[4], m_dwFlashID[5], m_dwFlashID[6]);
  return true;
}
