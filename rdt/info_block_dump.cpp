// The info-block dump of the RMADBG report: the 512-byte record field by field.
//
// Line forms (multi-byte fields little-endian):
//   value        "   <label> : %x\r\n" (a few labels have their own format, given in the table)
//   characters   "   <label> : " + the bytes as characters + "\r\n"
//   pair-swapped "   <label> : " + bytes 1, 0, 3, 2, ... + "\r\n"
//   list         "   <label> : " + "%x," per byte or 16-bit word + "\r\n"
// A zero byte of a text writes nothing. The table holds the fields in report order; offsets are
// those of the record.
#include <cstring>
#include <string>

#include "drive/slot_worker.h"
#include "platform/format.h"

namespace {

enum class Kind : uint8_t {
  kValue,    // size bytes as one number
  kBits,     // `bits` bits from bit `shift` of a field of size bytes
  kChars,    // size characters
  kSwapped,  // size characters, pairs exchanged
  kBytes,    // list of size bytes
  kWords,    // list of size 16-bit words
  kWo,       // "%c," per non-zero byte
  kVersion,  // the decoded MP version
  kDate,     // the decoded date
  kMarks,    // the decoded good marks
};

struct Field {
  const char* label;
  Kind kind;
  uint16_t offset;
  uint8_t size;
  uint8_t shift;
  uint8_t bits;
  const char* format;  // the whole line's format with the value, when not the plain value line
};

// clang-format off
constexpr Field kFields[] = {
    {"u8bKestroInfoMark", Kind::kChars, 0, 6, 0, 0, nullptr},
    {"ubReserved1", Kind::kValue, 6, 1, 0, 0, nullptr},
    {"ubSetFlashDrive", Kind::kValue, 7, 1, 0, 0, nullptr},
    {"ubDrivingEnable", Kind::kValue, 8, 1, 0, 0, nullptr},
    {"ubALEPads", Kind::kValue, 9, 1, 0, 0, nullptr},
    {"ubCLEPads", Kind::kValue, 10, 1, 0, 0, nullptr},
    {"ubnREPads", Kind::kValue, 12, 1, 0, 0, nullptr},
    {"ubFRDYPads", Kind::kValue, 13, 1, 0, 0, nullptr},
    {"ubnWPPads", Kind::kValue, 14, 1, 0, 0, "   ubnWPPads: %x\r\n"},
    {"ubDQSPads", Kind::kValue, 15, 1, 0, 0, nullptr},
    {"ubDataPads", Kind::kValue, 16, 1, 0, 0, nullptr},
    {"ubnCEPads", Kind::kValue, 17, 1, 0, 0, nullptr},
    {"ubSerialNumber", Kind::kSwapped, 18, 20, 0, 0, nullptr},
    {"ubModelNumber", Kind::kSwapped, 38, 40, 0, 0, nullptr},
    {"ubFWVersionEnable", Kind::kValue, 78, 1, 0, 0, nullptr},
    {"ubFWVersion", Kind::kSwapped, 79, 8, 0, 0, nullptr},
    {"ubCustomer", Kind::kValue, 87, 1, 0, 0, nullptr},
    {"ubWWNSupport", Kind::kValue, 88, 1, 0, 0, nullptr},
    {"ubCENumber", Kind::kValue, 89, 1, 0, 0, nullptr},
    {"uwWWN[0]", Kind::kValue, 90, 2, 0, 0, nullptr},
    {"uwWWN[1]", Kind::kValue, 92, 2, 0, 0, nullptr},
    {"uwWWN[2]", Kind::kValue, 94, 2, 0, 0, nullptr},
    {"uwWWN[3]", Kind::kValue, 96, 2, 0, 0, nullptr},
    {"ubFormFactor", Kind::kValue, 98, 1, 0, 0, nullptr},
    {"ubDisableEnableMicronSLCMode", Kind::kValue, 99, 1, 0, 0, nullptr},
    {"ulSSDSize_LBA", Kind::kValue, 100, 4, 0, 0, nullptr},
    {"ubILMode", Kind::kValue, 104, 1, 0, 0, nullptr},
    {"ubDisableEnableMultiPlaneMode", Kind::kValue, 105, 1, 0, 0, nullptr},
    {"ubDisableEnableA2Mode", Kind::kValue, 106, 1, 0, 0, nullptr},
    {"ubFlashInterface", Kind::kValue, 107, 1, 0, 0, nullptr},
    {"ubFlashClk", Kind::kValue, 108, 1, 0, 0, nullptr},
    {"ubThermalSensorMode", Kind::kValue, 109, 1, 0, 0, nullptr},
    {"ubDEVSLPSupport", Kind::kValue, 110, 1, 0, 0, nullptr},
    {"ubNCQSupport", Kind::kValue, 111, 1, 0, 0, nullptr},
    {"ub48BitCmdSupport", Kind::kValue, 112, 1, 0, 0, nullptr},
    {"ubXferModeEnable", Kind::kValue, 113, 1, 0, 0, nullptr},
    {"ubMultiDMAMode[0]", Kind::kValue, 114, 1, 0, 0, "   ubMultiDMAMode[0]: %x\r\n"},
    {"ubMultiDMAMode[1]", Kind::kValue, 115, 1, 0, 0, nullptr},
    {"ubUltraDMAMode[0]", Kind::kValue, 116, 1, 0, 0, nullptr},
    {"ubUltraDMAMode[1]", Kind::kValue, 117, 1, 0, 0, nullptr},
    {"ubUltraMLCEnable", Kind::kValue, 118, 1, 0, 0, nullptr},
    {"ubWriteCacheSupport", Kind::kValue, 119, 1, 0, 0, nullptr},
    {"ulMaxPECycle_D3", Kind::kValue, 120, 4, 0, 0, nullptr},
    {"ubPMICSel", Kind::kBytes, 124, 12, 0, 0, nullptr},
    {"ulSLCPoolSizeIn4KEntry", Kind::kValue, 136, 4, 0, 0, nullptr},
    {"uwIDW129_159", Kind::kWords, 140, 31, 0, 0, nullptr},
    {"ubIDW129_159Enable", Kind::kValue, 202, 1, 0, 0, nullptr},
    {"ubSLCPoolEnable", Kind::kValue, 203, 1, 0, 0, nullptr},
    {"ubSSC_Enable", Kind::kValue, 204, 1, 0, 0, nullptr},
    {"ubHIPMSupport", Kind::kValue, 205, 1, 0, 0, nullptr},
    {"ubDIPMSupport", Kind::kValue, 206, 1, 0, 0, nullptr},
    {"ubAPSSupport", Kind::kValue, 207, 1, 0, 0, nullptr},
    {"ulSmartStatusRuleMap", Kind::kValue, 208, 4, 0, 0, nullptr},
    {"ulSmartStatusRuleMap", Kind::kValue, 212, 4, 0, 0, nullptr},
    {"ulTimeToDoBG_Copy", Kind::kValue, 216, 4, 0, 0, nullptr},
    {"ubTimeToDoBGEnable", Kind::kValue, 220, 1, 0, 0, nullptr},
    {"ubSwiftFlushEnable", Kind::kValue, 221, 1, 0, 0, nullptr},
    {"uwPMASetting", Kind::kValue, 222, 2, 0, 0, nullptr},
    {"ubNoPWICEnable", Kind::kValue, 224, 1, 0, 0, nullptr},
    {"ubBGMLCCopyThreshold", Kind::kValue, 225, 1, 0, 0, nullptr},
    {"ubBGMLCCopyReleaseThreshold", Kind::kValue, 226, 1, 0, 0, nullptr},
    {"ubSetBGThreshouldEnable", Kind::kValue, 227, 1, 0, 0, nullptr},
    {"ulBGSLCPoolCopyThreshold", Kind::kValue, 228, 4, 0, 0, nullptr},
    {"ulBGSLCPoolReleaseThreshold", Kind::kValue, 232, 4, 0, 0, nullptr},
    {"ubSpecialDataEnable", Kind::kValue, 236, 1, 0, 0, nullptr},
    {"ubPadODTEnable", Kind::kValue, 237, 1, 0, 0, nullptr},
    {"ubPadODT", Kind::kValue, 238, 1, 0, 0, nullptr},
    {"ubSlewRateEnable", Kind::kValue, 239, 1, 0, 0, nullptr},
    {"ulTotalUserUnitNumber", Kind::kValue, 240, 4, 0, 0, nullptr},
    {"ubSlewRate", Kind::kValue, 244, 1, 0, 0, nullptr},
    {"ubDDRDriveEnable", Kind::kValue, 245, 1, 0, 0, nullptr},
    {"ubDDRDrive", Kind::kValue, 246, 1, 0, 0, nullptr},
    {"ubHBRetryEnable", Kind::kValue, 247, 1, 0, 0, nullptr},
    {"uwDIPM_AUTOP2S_THRESHOLD", Kind::kValue, 248, 2, 0, 0, nullptr},
    {"ubDIPM_THRESHOLD", Kind::kValue, 250, 1, 0, 0, nullptr},
    {"ubDIPM_P2S_THRESHOLD", Kind::kValue, 251, 1, 0, 0, nullptr},
    {"ubSetEnterBG_Time_Enable", Kind::kValue, 252, 1, 0, 0, nullptr},
    {"ubDCOSupport", Kind::kValue, 253, 1, 0, 0, nullptr},
    {"ubHPASupport", Kind::kValue, 254, 1, 0, 0, nullptr},
    {"ubAMAXSupport", Kind::kValue, 255, 1, 0, 0, nullptr},
    {"ulMaxPECycle_D1", Kind::kValue, 256, 4, 0, 0, nullptr},
    {"ubSanitizeSupport", Kind::kValue, 260, 1, 0, 0, nullptr},
    {"ubWUNCSupport", Kind::kValue, 261, 1, 0, 0, nullptr},
    {"ubZeroSupport", Kind::kValue, 262, 1, 0, 0, nullptr},
    {"ubSetFlashODT", Kind::kValue, 263, 1, 0, 0, nullptr},
    {"ubGuaranteeFlushEnable", Kind::kValue, 264, 1, 0, 0, nullptr},
    {"ubENABLE_FW_DIPM", Kind::kValue, 265, 1, 0, 0, nullptr},
    {"ubENABLE_HW_DIPM", Kind::kValue, 266, 1, 0, 0, nullptr},
    {"ubAP2SWaitIdle2Time", Kind::kValue, 267, 1, 0, 0, nullptr},
    {"uwDataInOutThreshold", Kind::kValue, 268, 2, 0, 0, nullptr},
    {"ubZEV_SerialNumber_Customer", Kind::kSwapped, 270, 20, 0, 0, nullptr},
    {"uwSLCPool_PE_Threshold", Kind::kValue, 290, 2, 0, 0, nullptr},
    {"ubSecuritySupport", Kind::kValue, 292, 1, 0, 0, nullptr},
    {"ubDLMCSupport", Kind::kValue, 293, 1, 0, 0, nullptr},
    {"ubTrimSupport", Kind::kValue, 294, 1, 0, 0, nullptr},
    {"ubDLMCReturnDummyAbort", Kind::kValue, 295, 1, 0, 0, nullptr},
    {"uwWearlevelingRange_D1", Kind::kValue, 296, 2, 0, 0, nullptr},
    {"uwWearlevelingRange_D3", Kind::kValue, 298, 2, 0, 0, nullptr},
    {"ubRSEL_Enable", Kind::kValue, 300, 1, 0, 0, nullptr},
    {"ubCustomersCustomerID", Kind::kValue, 301, 1, 0, 0, nullptr},
    {"ubKeepSMARTwhenKeepEC", Kind::kValue, 302, 1, 0, 0, nullptr},
    {"ubWLCheckRate", Kind::kValue, 303, 1, 0, 0, nullptr},
    {"ub_ENABLE_DPS", Kind::kValue, 304, 1, 0, 0, nullptr},
    {"ubDPSEnableUseTimeOut", Kind::kValue, 305, 1, 0, 0, nullptr},
    {"uwDPSWaitTimeOutMiliSec", Kind::kValue, 306, 2, 0, 0, nullptr},
    {"uwReadSDLLOffsetCH0", Kind::kValue, 308, 2, 0, 0, nullptr},
    {"uwReadSDLLOffsetCH1", Kind::kValue, 310, 2, 0, 0, nullptr},
    {"uwProgramSDLLOffsetCH0", Kind::kValue, 312, 2, 0, 0, nullptr},
    {"uwProgramSDLLOffsetCH1", Kind::kValue, 314, 2, 0, 0, nullptr},
    {"ubFlashInterface_Scan", Kind::kValue, 316, 1, 0, 0, nullptr},
    {"ubFlashClock_Scan", Kind::kValue, 317, 1, 0, 0, nullptr},
    {"ubACTimingTableEnable", Kind::kValue, 318, 1, 0, 0, nullptr},
    {"ubACTimingClock", Kind::kValue, 319, 1, 0, 0, nullptr},
    {"ubACTimingTable", Kind::kBytes, 320, 32, 0, 0, nullptr},
    {"ubSMARTExecuteOfflineEnable", Kind::kValue, 352, 1, 0, 0, nullptr},
    {"ubWriteProtectWriteSupport", Kind::kValue, 353, 1, 0, 0, nullptr},
    {"ubCustomerGPIOSelectMode", Kind::kValue, 354, 1, 0, 0, nullptr},
    {"ubSMARTExtendScanAllEnable", Kind::kValue, 355, 1, 0, 0, nullptr},
    {"ubComWakeWorkaround", Kind::kValue, 356, 1, 0, 0, nullptr},
    {"ubWPVersionEnable", Kind::kValue, 357, 1, 0, 0, "   ubWPVersionEnable: %x\r\n"},
    {"uwWPVerTable", Kind::kWords, 358, 4, 0, 0, nullptr},
    {"uwWPModelTable", Kind::kWords, 366, 10, 0, 0, nullptr},
    {"ubREBDuty[0]", Kind::kValue, 386, 1, 0, 0, nullptr},
    {"ubREBDuty[1]", Kind::kValue, 387, 1, 0, 0, nullptr},
    {"ubFlushD1VerifyMode", Kind::kValue, 388, 1, 0, 0, nullptr},
    {"ubD3UnitReadCheckThreshold", Kind::kValue, 389, 1, 0, 0, nullptr},
    {"ubD3UnitForceReadMoveThreshold", Kind::kValue, 390, 1, 0, 0, nullptr},
    {"ubSMARTBufferTimeSecond", Kind::kValue, 391, 1, 0, 0, nullptr},
    {"ubSMARTShortSelfTestTimeMin", Kind::kValue, 392, 1, 0, 0, nullptr},
    {"ubSMARTConveyanceSelfTestTimeMin", Kind::kValue, 393, 1, 0, 0, nullptr},
    {"uwSMARTExtendedSelfTestTimeMin", Kind::kValue, 394, 2, 0, 0, nullptr},
    {"uwSMARTOfflineTimeSecond", Kind::kValue, 396, 2, 0, 0, nullptr},
    {"ubNoUse", Kind::kValue, 398, 1, 0, 0, nullptr},
    {"ubGPIOEdgeMode", Kind::kValue, 399, 1, 0, 0, nullptr},
    {"ubCustomerForceActiveGRSLC", Kind::kValue, 400, 1, 0, 0, nullptr},
    {"MpInfo.Signature", Kind::kChars, 401, 4, 0, 0, nullptr},
    {"MpInfo.Result_Code", Kind::kValue, 405, 1, 0, 0, nullptr},
    {"MpInfo.Result_Code", Kind::kValue, 406, 2, 0, 0, nullptr},
    {"MpInfo.Version", Kind::kValue, 408, 1, 0, 0, nullptr},
    {"MpInfo.ErrPage_Number", Kind::kValue, 409, 1, 0, 0, nullptr},
    {"MpInfo.BadBlk_Number", Kind::kValue, 410, 3, 0, 0, nullptr},
    {"MpInfo.RunInfo.MP_EraseCheckStatus", Kind::kBits, 413, 1, 0, 1, nullptr},
    {"MpInfo.RunInfo.AutoCap_DynamicCE_En", Kind::kBits, 413, 1, 1, 1, nullptr},
    {"MpInfo.RunInfo.TwoPassProgramType", Kind::kBits, 413, 1, 2, 1, nullptr},
    {"MpInfo.RunInfo.bReserved", Kind::kBits, 413, 1, 4, 4, nullptr},
    {"MpInfo.RunInfo.FLH_EvenLoop_TestRule", Kind::kBits, 415, 1, 0, 4, nullptr},
    {"MpInfo.RunInfo.FLH_OddLoop_TestRule", Kind::kBits, 415, 1, 4, 4, nullptr},
    {"MpInfo.RunInfo.MP_FtlWriteClock", Kind::kBits, 416, 4, 0, 3, nullptr},
    {"MpInfo.RunInfo.MP_FtlClockEnable", Kind::kBits, 416, 4, 3, 1, nullptr},
    {"MpInfo.RunInfo.MP_BoardType", Kind::kBits, 416, 4, 4, 4, nullptr},
    {"MpInfo.RunInfo.MP_UserType", Kind::kBits, 416, 4, 8, 8, nullptr},
    {"MpInfo.RunInfo.MP_FlashBinType", Kind::kBits, 416, 4, 16, 4, nullptr},
    {"MpInfo.RunInfo.RDT_BuildDBT", Kind::kBits, 416, 4, 20, 1, nullptr},
    {"MpInfo.RunInfo.MP_SmartC7Reset", Kind::kBits, 416, 4, 21, 1, nullptr},
    {"MpInfo.RunInfo.MP_SmartC4Reset", Kind::kBits, 416, 4, 22, 1, nullptr},
    {"MpInfo.RunInfo.MP_Smart01Reset", Kind::kBits, 416, 4, 23, 1, nullptr},
    {"MpInfo.RunInfo.MP_Performance1_EN", Kind::kBits, 416, 4, 24, 1, nullptr},
    {"MpInfo.RunInfo.MP_Performance2_EN", Kind::kBits, 416, 4, 25, 1, nullptr},
    {"MpInfo.RunInfo.FLH_WriteSequence", Kind::kBits, 416, 4, 27, 2, "\t MpInfo.RunInfo.FLH_WriteSequence : %x\r\n"},
    {"MpInfo.RunInfo.FLH_GenHeaderSetFeature", Kind::kBits, 416, 4, 29, 1, nullptr},
    {"MpInfo.RunInfo.RDT_ReTest", Kind::kBits, 416, 4, 30, 1, nullptr},
    {"MpInfo.RunInfo.FLH_CacheTest", Kind::kBits, 416, 4, 31, 1, nullptr},
    {"MpInfo.RunInfo.CEBitMap", Kind::kValue, 420, 2, 0, 0, "   MpInfo.RunInfo.CEBitMap : %04x\r\n"},
    {"MpInfo.RunInfo.DBTCheckSum", Kind::kValue, 422, 2, 0, 0, nullptr},
    {"MpInfo.RunInfo.SkipFLH_SortCheck", Kind::kBits, 424, 1, 0, 1, nullptr},
    {"MpInfo.RunInfo.SkipFLH_EarlyBadTest", Kind::kBits, 424, 1, 1, 1, nullptr},
    {"MpInfo.RunInfo.SkipFLH_EraseTest", Kind::kBits, 424, 1, 2, 1, nullptr},
    {"MpInfo.RunInfo.SkipFLH_ProgramTest", Kind::kBits, 424, 1, 3, 1, nullptr},
    {"MpInfo.RunInfo.SkipFLH_ReadTest", Kind::kBits, 424, 1, 4, 1, nullptr},
    {"MpInfo.RunInfo.FLH_MultiPlaneTest", Kind::kBits, 424, 1, 5, 1, nullptr},
    {"MpInfo.RunInfo.FLH_ReadRetryTest", Kind::kBits, 424, 1, 6, 1, nullptr},
    {"MpInfo.RunInfo.RDT_Reverse_Test", Kind::kBits, 424, 1, 7, 1, nullptr},
    {"MpInfo.RunInfo.RUN_FixTemperature", Kind::kValue, 425, 1, 0, 0, nullptr},
    {"MpInfo.RunInfo.RUN_MaxTemperature", Kind::kValue, 426, 1, 0, 0, nullptr},
    {"MpInfo.RunInfo.SortBB_Source", Kind::kValue, 427, 1, 0, 0, nullptr},
    {"MpInfo.RunInfo.SortBB_Source", Kind::kBits, 428, 1, 0, 2, nullptr},
    {"MpInfo.RunInfo.RUN_BB_Threshold", Kind::kBits, 428, 1, 2, 3, nullptr},
    {"MpInfo.RunInfo.RUN_SLC_MarkBadLimit", Kind::kBits, 428, 1, 5, 3, nullptr},
    {"MpInfo.MaxEraseBadBlkNumLimit", Kind::kValue, 437, 2, 0, 0, nullptr},
    {"MpInfo.MaxProgBadBlkNumLimit", Kind::kValue, 439, 2, 0, 0, nullptr},
    {"MpInfo.MaxReadBadBlkNumLimit", Kind::kValue, 441, 2, 0, 0, nullptr},
    {"MpInfo.FLH_TestUnitNum", Kind::kValue, 443, 2, 0, 0, nullptr},
    {"MpInfo.CEBitMapForBBStatus", Kind::kValue, 445, 2, 0, 0, nullptr},
    {"MpInfo.FactoryCode", Kind::kValue, 447, 1, 0, 0, nullptr},
    {"MpInfo.MinTemperature", Kind::kValue, 448, 1, 0, 0, "   MpInfo.MinTemperature :%x\r\n"},
    {"MpInfo.MaxTemperature", Kind::kValue, 449, 1, 0, 0, "   MpInfo.MaxTemperature :%x\r\n"},
    {"MpInfo.Temperature", Kind::kValue, 450, 1, 0, 0, nullptr},
    {"MpInfo.FW_Version", Kind::kChars, 451, 4, 0, 0, nullptr},
    {"MpInfo.MaxBadBlkRatio_PerPlane", Kind::kValue, 455, 1, 0, 0, nullptr},
    {"MpInfo.RDT_SLC_BLK_Ratio", Kind::kValue, 456, 1, 0, 0, nullptr},
    {"MpInfo.SLC_RDT_Loop", Kind::kValue, 457, 1, 0, 0, nullptr},
    {"MpInfo.TLC_RDT_Loop", Kind::kValue, 458, 1, 0, 0, nullptr},
    {"MpInfo.SLC_ECC_Threshold", Kind::kValue, 459, 1, 0, 0, nullptr},
    {"MpInfo.TLC_ECC_Threshold", Kind::kValue, 460, 1, 0, 0, nullptr},
    {"MpInfo.RDT_TotalTime", Kind::kValue, 461, 4, 0, 0, nullptr},
    {"ubAP_APVer1", Kind::kValue, 465, 1, 0, 0, "   ubAP_APVer1 : %02x\r\n"},
    {"ubAP_APVer2", Kind::kValue, 466, 1, 0, 0, "   ubAP_APVer2 : %02x\r\n"},
    {"ubAP_Reserved1", Kind::kBytes, 471, 8, 0, 0, nullptr},
    {"ubAP_ScanMaxBad", Kind::kValue, 475, 1, 0, 0, "   ubAP_ScanMaxBad : %d\r\n"},
    {"ubAP_WO", Kind::kWo, 476, 16, 0, 0, nullptr},
    {"ubAP_RDTFWVer", Kind::kSwapped, 492, 8, 0, 0, nullptr},
    {"ubAP_ToolID", Kind::kValue, 500, 1, 0, 0, nullptr},
    {"ubAP_APVer", Kind::kVersion, 501, 5, 0, 0, nullptr},
    {"ubAP_CurrentDate", Kind::kDate, 506, 3, 0, 0, nullptr},
    {"ubAP_Reserved2", Kind::kValue, 509, 1, 0, 0, nullptr},
    {"ubAP_IndustrialSpecification", Kind::kValue, 510, 1, 0, 0, nullptr},
    {"ubAP_GoodMark", Kind::kMarks, 511, 1, 0, 0, nullptr},

};
// clang-format on

constexpr uint32_t kRecordSize = 512;
constexpr uint16_t kMpInfoOffset = 401;
constexpr uint16_t kApOffset = 465;

uint32_t Value(const uint8_t* r, uint32_t offset, uint32_t size) {
  uint32_t v = 0;
  for (uint32_t i = 0; i < size; ++i) v |= uint32_t{r[offset + i]} << (8 * i);
  return v;
}

std::string Chars(const uint8_t* p, uint32_t n) {
  std::string out;
  for (uint32_t i = 0; i < n; ++i) {
    if (p[i] != 0) out += static_cast<char>(p[i]);
  }
  return out;
}

// Bytes 501-505: "ZNT" or "APV" and two version digits, else a packed MP version.
std::string Version(const uint8_t* b) {
  if (std::memcmp(b, "ZNT", 3) == 0) return Format("ZNT%X.%X", b[3], b[4]);
  if (std::memcmp(b, "APV", 3) == 0) return Format("APV%X.%X", b[3], b[4]);
  static const char* const kControllers[4] = {"ZN7408", "ZN7408L", "ZN7408", "QM6120"};
  const char* controller = kControllers[b[0] & 3];
  uint32_t seriesCode = b[0] >> 2 & 7;
  std::string series = seriesCode >= 1 && seriesCode <= 5 ? Format("S%u", seriesCode) : "00";
  uint32_t k = b[0] >> 5 & 3;
  std::string firmware;
  if (b[3] != 0) {
    const char* form = k == 1 ? "%sI%X%02d" : k == 2 ? "%sH%X%02d" : "%sS%X%02d";
    firmware = Format(form, series.c_str(), b[3], b[4]);
    return Format("MP:%s V%02d%02d_T%d FW:%s", controller, b[1], b[2], b[3], firmware.c_str());
  }
  const char* form = k == 1 ? "%sIM%02d" : k == 2 ? "%sHY%02d" : "%sST%02d";
  firmware = Format(form, series.c_str(), b[4]);
  return Format("MP:%s V%02d%02d FW:%s", controller, b[1], b[2], firmware.c_str());
}

// Byte 506 year digit (bits 0-3) and month (4-7); word 507 day (0-4), hour (5-9), minute (10-15).
std::string Date(const uint8_t* b) {
  uint32_t year = b[0] & 0x0F;
  uint32_t month = b[0] >> 4;
  uint32_t w = uint32_t{b[1]} | uint32_t{b[2]} << 8;
  const char* form = year > 6 ? "   ubAP_CurrentDate : 201%d/%d/%d %02d:%02d\r\n"
                              : "   ubAP_CurrentDate : 202%d/%d/%d %02d:%02d\r\n";
  return Format(form, year, month, w & 0x1F, w >> 5 & 0x1F, w >> 10);
}

std::string Marks(uint8_t m) {
  std::string out = m & 0x01 ? "MP: OK" : "MP: none";
  out += m & 0x02 ? "   QC: OK" : "   QC: none";
  out += m & 0x04 ? "   BurnIn: OK" : "   BurnIn: none";
  if (m & 0x10) out += "   PC BurnIn: OK";
  if (m & 0x80) out += "   NTFS: OK";
  if (m & 0x20) out += "UpLoad: OK";
  return out;
}

std::string Line(const uint8_t* r, const Field& f) {
  std::string head = Format("   %s : ", f.label);
  switch (f.kind) {
    case Kind::kValue:
    case Kind::kBits: {
      uint32_t v = Value(r, f.offset, f.size);
      if (f.kind == Kind::kBits) v = v >> f.shift & ((1u << f.bits) - 1);
      return f.format != nullptr ? Format(f.format, v) : head + Format("%x\r\n", v);
    }
    case Kind::kChars:
      return head + Chars(r + f.offset, f.size) + "\r\n";
    case Kind::kSwapped: {
      std::string text;
      for (uint32_t i = 0; i + 1 < f.size; i += 2) {
        text += Chars(r + f.offset + i + 1, 1);
        text += Chars(r + f.offset + i, 1);
      }
      return head + text + "\r\n";
    }
    case Kind::kBytes:
    case Kind::kWords: {
      std::string text = head;
      uint32_t width = f.kind == Kind::kWords ? 2 : 1;
      for (uint32_t i = 0; i < f.size; ++i) {
        text += Format("%x,", Value(r, f.offset + i * width, width));
      }
      return text + "\r\n";
    }
    case Kind::kWo: {
      std::string text = head;
      for (uint32_t i = 0; i < f.size; ++i) {
        if (r[f.offset + i] != 0) text += Format("%c,", r[f.offset + i]);
      }
      return text + "\r\n";
    }
    case Kind::kVersion:
      return head + Version(r + f.offset) + "\r\n";
    case Kind::kDate:
      return Date(r + f.offset);
    case Kind::kMarks:
      return head + Marks(r[f.offset]) + "\r\n";
  }
  return std::string();
}

}  // namespace

void CSlotWorker::WriteInfoBlockReport(const uint8_t* record) {
  if (record == nullptr) return;
  uint8_t copy[kRecordSize];
  std::memcpy(copy, record, kRecordSize);
  CFileUtil fallback;
  CFileUtil& file = m_pFileUtil != nullptr ? *m_pFileUtil : fallback;
  std::string path = ReportPath();
  // Three pieces: the drive's settings, the copy of the RDT information, the station's fields.
  std::string piece;
  bool inMpInfo = false;
  bool inAp = false;
  for (const Field& f : kFields) {
    if ((!inMpInfo && f.offset >= kMpInfoOffset) || (!inAp && f.offset >= kApOffset)) {
      file.AppendTextToFile(path, piece);
      piece.clear();
      inAp = f.offset >= kApOffset;
      inMpInfo = true;
    }
    piece += Line(copy, f);
  }
  file.AppendTextToFile(path, piece);
}
