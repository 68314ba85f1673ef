// The info-block writer: builds the drive's record in m_pInfoBlock2 from the product settings,
// the device object's measurements and the drive's own run-information block. It sends nothing;
// the pre-format sends the record, the QC capacity check compares it.
#include "firmware/info_block.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "drive/step_letter.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/program_file_time.h"

namespace {

using R = InfoBlockRecord;
using RI = RunInfoBlock;

constexpr const char* kOptions = "Options";

std::string Param(const char* section, const char* key, uint32_t buffer,
                  const char* fallback = "") {
  return driveini::ReadTrimmed(g_ParamIniPath, section, key, fallback, buffer);
}
int ParamInt(const char* key, int fallback = 0) {
  return driveini::ReadInt(g_ParamIniPath, kOptions, key, fallback);
}
std::string Fdb(const char* section, const char* key, uint32_t buffer, const char* fallback = "") {
  return driveini::ReadTrimmed(g_ParamFDBIniPath, section, key, fallback, buffer);
}
int FdbInt(const char* section, const char* key, int fallback = 0) {
  return driveini::ReadInt(g_ParamFDBIniPath, section, key, fallback);
}
std::string Mpt(const char* key, uint32_t buffer, const char* fallback = "") {
  return driveini::ReadTrimmed(kRUZeriSettingPath, "General Info", key, fallback, buffer);
}

bool EmptyOrZero(const std::string& s) { return s.empty() || s == "0"; }

void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// A double truncated into the 32-bit field; sizes beyond it saturate instead of wrapping.
uint32_t TruncatedU32(double v) {
  if (!(v > 0)) return 0;
  if (v >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(v);
}

// Sectors of a drive of s GB by the IDEMA rule.
double Idema(double s) { return std::trunc(97696368.0 + 1953504.0 * (s - 50.0)); }

// Nominal GB of a partial-size flash capacity in MB; 0 for other capacities.
double PartialSizeGB(int flhCapacityMB) {
  static const int kTable[][2] = {
      {8192, 7},     {16384, 15},   {24576, 20},   {32768, 30},    {49152, 44},    {65536, 60},
      {98304, 90},   {131072, 120}, {147456, 120}, {196608, 180},  {245760, 220},  {262144, 240},
      {294912, 240}, {327680, 300}, {344064, 320}, {393216, 360},  {442368, 384},  {458752, 420},
      {491520, 420}, {524288, 480}, {540672, 480}, {589824, 480},  {655360, 600},  {786432, 720},
      {884736, 840}, {917504, 840}, {983040, 896}, {1048576, 960}, {1081344, 960}, {1179648, 1024}};
  for (const auto& row : kTable) {
    if (row[0] == flhCapacityMB) return row[1];
  }
  return 0;
}

// The 3-bit write-clock code of a clock in MHz; -1 for another clock.
int WriteClockCode(int mhz) {
  switch (mhz) {
    case 266:
      return 5;
    case 200:
      return 4;
    case 166:
      return 3;
    case 133:
      return 6;
    case 100:
      return 2;
    case 83:
      return 1;
    case 50:
      return 0;
    case 40:
      return 2;
    case 10:
      return 1;
    default:
      return -1;
  }
}

// Levels 1 to 4 of a write-clock key pair: the first level whose list holds `wanted` gives its
// clock; a level clock of 0 ends the search.
bool WriteClockLevel(const char* clockForm, const char* listForm, int wanted, int* clock) {
  for (int level = 1; level <= 4; ++level) {
    int c = FdbInt(kOptions, Format(clockForm, level).c_str());
    if (c == 0) return false;
    for (int n : platform::NumberList(Fdb(kOptions, Format(listForm, level).c_str(), 260))) {
      if (n == wanted) {
        *clock = c;
        return true;
      }
    }
  }
  return false;
}

uint8_t FormFactor(const std::string& ssdSize, uint8_t* thermal) {
  struct {
    const char* prefix;
    uint8_t code;
  } const kForms[] = {{"2.5 Lite", 0x83}, {"2.5", 3},   {"1.8", 4},           {"Module", 5},
                      {"CFast", 9},       {"mSATA", 6}, {"BGA_NAND_uSSD", 8}, {"M.2", 7}};
  for (const auto& f : kForms) {
    if (platform::StartsWithNoCase(ssdSize, f.prefix)) {
      if (f.code == 9) *thermal = 1;
      return f.code;
    }
  }
  return 5;
}

}  // namespace

const uint8_t* InfoBlockTemplate() {
  static const auto kTemplate = [] {
    std::vector<uint8_t> t(R::kSize, 0);
    std::memcpy(t.data() + R::u8bKestroInfoMark, "Kestro", 6);
    std::memset(t.data() + R::ubALEPads, 0x0C, 9);
    std::memset(t.data() + R::ubSerialNumber, ' ', 20);
    const char kModel[] = "ZN7408 SSD";
    std::memset(t.data() + R::ubModelNumber, ' ', 40);
    PutDriveString(t.data() + R::ubModelNumber, 40, kModel, sizeof kModel - 1, ' ');
    t[R::uwWWN + 1] = 0x50;
    std::memset(t.data() + R::ubSerialNumber_Customer, ' ', 20);
    return t;
  }();
  return kTemplate.data();
}

void PackInfoBlockDate(uint8_t* out3, int year, int month, int day, int hour, int minute) {
  out3[0] = static_cast<uint8_t>((year % 10) | (month & 0x0F) << 4);
  Put16(out3 + 1, static_cast<uint32_t>((day & 0x1F) | (hour & 0x1F) << 5 | (minute & 0x3F) << 10));
}

void PutDriveString(uint8_t* field, size_t width, const char* text, size_t length, uint8_t fill) {
  for (size_t i = 0; i < length && i < width; i += 2) {
    field[i] = i + 1 < length ? static_cast<uint8_t>(text[i + 1]) : fill;
    if (i + 1 < width) field[i + 1] = static_cast<uint8_t>(text[i]);
  }
}

bool CSlotWorker::WriteInfoBlock(bool snPhaseOnly, bool keepDriveIds, const uint8_t* rdtInfo,
                                 bool useRdtInfo) {
  if (!BuffersReady()) {
    WriteErrorReport();
    return false;
  }
  auto fail = [&](const char* code, const std::string& message) {
    Fail(code, message);
    WriteErrorReport();
    return false;
  };
  auto note = [&](const std::string& text) { WriteReport(text, true); };
  uint8_t* rec = m_pInfoBlock2;

  bool dynamicCe = FdbInt(kOptions, "AutoCapacity_DynamicCE_En") != 0;
  uint8_t ri[RI::kSize] = {};
  if (useRdtInfo && rdtInfo != nullptr) {
    if (std::memcmp(rdtInfo, "ZNRT", 4) == 0) {
      note("InfoBlock Get Temperature log 64 bytes");
      std::memcpy(ri, rdtInfo, RI::kSize);
    } else {
      note("InfoBlock Reset Temperature log 64 bytes");
    }
  }

  std::memcpy(rec, InfoBlockTemplate(), R::kSize);
  std::memcpy(rec + R::u8bKestroInfoMark, "Kestro", 6);
  std::memset(rec + R::ubAP_WO, ' ', 16);
  std::string wo = Param("General Info", "WorkingNo", 260);
  std::memcpy(rec + R::ubAP_WO, wo.data(), std::min<size_t>(wo.size(), 16));

  const uint32_t station = m_nTestStation;
  if (station != 5 && snPhaseOnly) {
    if (GetSerialNumber(false)) return true;
    ReplaceStepLetter(m_strErrorCode, 'G');
    WriteErrorReport();
    return false;
  }

  std::memset(rec + R::ubModelNumber, ' ', 40);
  std::string model = Param("General Info", "ModelName", 41);
  PutDriveString(rec + R::ubModelNumber, 40, model.data(), model.size(), ' ');

  const bool numberingStation =
      station == 1 || station == 3 || station == 4 || station == 7 || station == 8 || station == 9;
  if (numberingStation && m_strDriveSN.empty()) return fail("S_x21", "Serial Number is empty !!!");
  std::memset(rec + R::ubSerialNumber, ' ', 20);
  PutDriveString(rec + R::ubSerialNumber, 20, m_strDriveSN.data(), m_strDriveSN.size(), ' ');

  std::string ssdSize = Param("Device Info", "SSD Size", 40);
  rec[R::ubFormFactor] = FormFactor(ssdSize, &rec[R::ubThermalSensorMode]);
  std::string formFactor = Param(kOptions, "Form Factor", 5);
  if (!formFactor.empty()) {
    rec[R::ubFormFactor] = static_cast<uint8_t>(std::strtoul(formFactor.c_str(), nullptr, 16));
    if (rec[R::ubFormFactor] == 9) rec[R::ubThermalSensorMode] = 1;
  }

  rec[R::ubAP_ToolID] = 2;
  uint8_t version[5] = {};
  GetMpVersionName(version);
  std::memcpy(rec + R::ubAP_APVer, version, 5);
  note(Format("MPver %02X %02X %02X %02X %02X", version[0], version[1], version[2], version[3],
              version[4]));
  rec[R::ubAP_APVer1] = 2;
  rec[R::ubAP_APVer2] = 10;

  platform::SystemTime now{};
  platform::GetLocalTime(&now);
  PackInfoBlockDate(rec + R::ubAP_CurrentDate, now.wYear, now.wMonth, now.wDay, now.wHour,
                    now.wMinute);
  platform::SystemTime built{};
  if (platform::GetProgramFileTime(&built)) {
    PackInfoBlockDate(rec + R::ubAP_ProgramDate, built.wYear, built.wMonth, built.wDay, built.wHour,
                      built.wMinute);
  }
  rec[R::ubAP_SpecialFlash] =
      static_cast<uint8_t>((rec[R::ubAP_SpecialFlash] & ~3u) | (m_bICFWIsSBRM07 ? 1u : 0u));

  // Capacity. Sizes are doubles: single precision loses sectors (IDEMA(240) would be 16 high).
  double sizeGB = 0;
  uint32_t lba = 0;
  Put32(rec + R::ulSSDSize_LBA, 0);
  std::string percent = Mpt("SSDSizePercent", 20);
  auto byPercent = [&](double s) {
    return TruncatedU32(std::trunc(s * std::strtod(percent.c_str(), nullptr) * 1024.0 * 2048.0));
  };
  if (ParamInt("Use Partial Size") == 1) {
    int flhCapacity = FdbInt("Flash Info", "Flh_Capacity");
    sizeGB = PartialSizeGB(flhCapacity);
    if (sizeGB > 0) {
      note(Format("Use Partial Size, %d GB -> %.0f GB.", flhCapacity / 1024, sizeGB));
      lba = TruncatedU32(Idema(sizeGB));
      if (!EmptyOrZero(percent)) lba = byPercent(sizeGB);
      Put32(rec + R::ulSSDSize_LBA, lba);
    }
  }
  std::string setSize = Param(kOptions, "SetSSDSize", 20);
  if (EmptyOrZero(setSize)) setSize = Format("%d", GetCapacity());
  note(Format("ssd size=%s(GB), m_PhysicalSize=%d", setSize.c_str(), m_PhysicalSize));
  if (!EmptyOrZero(setSize) && std::strtod(setSize.c_str(), nullptr) > 0) {
    sizeGB = std::strtod(setSize.c_str(), nullptr);
    if (m_nAutoCapacitySize != 0) sizeGB = m_nAutoCapacitySize;
    lba = TruncatedU32(Idema(sizeGB));
    // A sector count: a negative one is no count (read unsigned it would be near 2^32).
    long long setLba = std::strtoll(Param(kOptions, "SetSSDSizeLBA", 20).c_str(), nullptr, 10);
    if (setLba > 0) lba = static_cast<uint32_t>(setLba);
    if (!EmptyOrZero(percent)) lba = byPercent(sizeGB);
    Put32(rec + R::ulSSDSize_LBA, lba);
    int maxBad = SelectAutoCapacity(static_cast<int>(sizeGB));
    int scanMaxBad = ParamInt("Scan_MaxBadPercent");
    rec[R::ubAP_ScanMaxBad] = static_cast<uint8_t>(scanMaxBad != 0 ? scanMaxBad : maxBad);
  }

  // SLC cache.
  uint32_t runWord = Get32(ri + RI::RunWord) & ~(1u << 24);
  std::string cache = Fdb(kOptions, "SetCacheSize", 260);
  if (!(EmptyOrZero(cache) || cache == "Default")) {
    if (cache == "1" || cache == "Optimize") {
      runWord |= 1u << 24;
      note("Performance1EN= 1");
    } else {
      uint64_t size = 0;
      bool fraction = cache == "1/2" || cache == "1/3" || cache == "1/4" || cache == "1/10";
      if (fraction) {
        uint64_t v = static_cast<uint64_t>(std::trunc(sizeGB * 1024 * 1024 / 4));
        size = cache == "1/2"   ? static_cast<uint64_t>(v * 0.5)
               : cache == "1/3" ? v / 3
               : cache == "1/4" ? static_cast<uint64_t>(v * 0.25)
                                : static_cast<uint64_t>(v * 0.1);
        Put32(rec + R::ulSLCPoolSizeIn4KEntry, static_cast<uint32_t>(size));
        rec[R::ubSLCPoolEnable] = 1;
      } else {
        long n = std::strtol(cache.c_str(), nullptr, 10);
        size = static_cast<uint64_t>(n < 0 ? 0 : n);
        if (n >= 6 && n <= 100) {
          size = static_cast<uint64_t>(n) * 262144;
          Put32(rec + R::ulSLCPoolSizeIn4KEntry, static_cast<uint32_t>(size));
          rec[R::ubSLCPoolEnable] = 1;
        }
      }
      note(Format("SLC CacheSize= %d GB", static_cast<int>(size * 4 / 1048576)));
    }
  }

  std::string fwName = BuildFirmwareName(false, "");
  if (driveini::ReadInt(kRUZeriSettingPath, "General Info", "SetCustomFwName", 1) == 0) {
    fwName.clear();
  }
  if (!fwName.empty()) {
    rec[R::ubFWVersionEnable] = '3';
    std::memset(rec + R::ubFWVersion, ' ', 8);
    PutDriveString(rec + R::ubFWVersion, 8, fwName.data(), fwName.size(), ' ');
  }

  rec[R::ubIDW129_159Enable] = 1;
  std::string vendor = Param(kOptions, "VendorInfo", 62);
  for (size_t i = 0; i < 29; ++i) {
    uint32_t hi = 2 * i < vendor.size() ? static_cast<uint8_t>(vendor[2 * i]) : 0;
    uint32_t lo = 2 * i + 1 < vendor.size() ? static_cast<uint8_t>(vendor[2 * i + 1]) : 0;
    Put16(rec + R::uwIDW129_159 + 2 * i, hi << 8 | lo);
  }
  Put16(rec + R::uwIDW129_159 + 58, 0x2020);
  Put16(rec + R::uwIDW129_159 + 60, 0x7408);

  bool icVersionError = m_bICVersion1 == 0 && m_bICVersion2 == 0;
  if (icVersionError) note("Error IC Ver");

  int flashInterface = GetEnableToggle2(false);
  rec[R::ubFlashInterface] = static_cast<uint8_t>(flashInterface);
  note(icVersionError ? std::string("Error IC Ver") : fwName);
  note(Format("FLH_IF=%d", flashInterface));
  uint32_t clock = SetRDTClockLevel(false);
  rec[R::ubFlashClk] = static_cast<uint8_t>(clock);
  if (clock > 5 && flashInterface == 1) {
    return fail("S_xMC",
                Format("Flash Clock > 100MHz, Must use Toggle2 to run !!!, set FLH_Interface=%d",
                       flashInterface));
  }
  note(Format("Flh_Clk=%u", clock));

  std::string company = driveini::ReadTrimmed(g_ParamIniPath, "Smart", "Set_CompanyID", "", 10);
  rec[R::ubCustomer] = static_cast<uint8_t>(company.empty() ? 25 : std::atoi(company.c_str()));
  rec[R::ubCENumber] = 0;

  auto flag = [&](const char* key) { return ParamInt(key) == 1; };
  auto decimal = [&](const char* key) {
    return static_cast<uint32_t>(std::strtoul(Param(kOptions, key, 10).c_str(), nullptr, 10));
  };
  if (flag("DEVSLP_Enable")) rec[R::ubDEVSLPSupport] = 1;
  if (flag("Disable_NCQ")) rec[R::ubNCQSupport] = 2;
  if (flag("Enable_NCQ")) rec[R::ubNCQSupport] = 1;
  if (flag("Disable48BitCommand")) rec[R::ub48BitCmdSupport] = 2;
  Put32(rec + R::ulMaxPECycle_D3, decimal("PE Cycle"));
  Put32(rec + R::ulMaxPECycle_D1, decimal("PE Cycle D1"));
  struct {
    const char* key;
    size_t offset;
  } const kDmaModes[] = {{"Set_MultiDMAMode", R::ubMultiDMAMode},
                         {"Set_UltraDMAMode", R::ubUltraDMAMode}};
  for (const auto& mode : kDmaModes) {
    std::string text = Param(kOptions, mode.key, 10);
    if (text.empty()) continue;
    rec[R::ubXferModeEnable] = 1;
    Put16(rec + mode.offset, static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16)));
  }
  if (FdbInt("Flash Info", "Ultra_MLC") == 1) rec[R::ubUltraMLCEnable] = 1;
  if (driveini::ReadInt(g_ParamIniPath, "Other", "SATA_SSC_Enable", 0) == 1) {
    rec[R::ubSSC_Enable] = 1;
  }
  if (flag("HIPM_Support")) rec[R::ubHIPMSupport] = 1;
  if (flag("DIPM_Support")) rec[R::ubDIPMSupport] = 1;
  if (flag("APS_Support")) rec[R::ubAPSSupport] = 1;
  uint32_t clean = decimal("TimeToDoBG_Clean"), copy = decimal("TimeToDoBG_Copy");
  Put32(rec + R::ulTimeToDoBG_Clean, clean);
  Put32(rec + R::ulTimeToDoBG_Copy, copy);
  if (clean != 0 || copy != 0) rec[R::ubTimeToDoBGEnable] = 1;
  if (flag("SwiftFlushEnable")) rec[R::ubSwiftFlushEnable] = 1;
  uint32_t pma = platform::StartsWithNoCase(ssdSize, "2.5")   ? 0xA433
                 : platform::StartsWithNoCase(ssdSize, "M.2") ? 0xA413
                                                              : 0;
  std::string pmaText = Param(kOptions, "PMASetting", 10);
  if (!pmaText.empty()) pma = static_cast<uint32_t>(std::strtoul(pmaText.c_str(), nullptr, 10));
  Put16(rec + R::uwPMASetting, pma);
  if (flag("NOPWICEnable")) rec[R::ubNoPWICEnable] = 1;
  if (driveini::ReadInt(g_ParamIniPath, "Device Info", "Industrial Specification", 0) == 1) {
    rec[R::ubAP_IndustrialSpecification] |= 0x02;
  }
  Put16(rec + R::uwSLCPool_PE_Threshold, decimal("SLCPool_PE_Threshold"));

  if (keepDriveIds) {
    std::memcpy(rec + R::ubSerialNumber, m_abDriveInfoBlock + R::ubSerialNumber, 20);
    std::memcpy(rec + R::ubModelNumber, m_abDriveInfoBlock + R::ubModelNumber, 40);
  }

  // Run information.
  int fixed = std::atoi(Param(kOptions, "Temperature_Fixed", 250, "255").c_str());
  if (fixed == 1) {
    ri[RI::RUN_FixTemperature] = 0;
    rec[R::ubThermalSensorMode] = 2;
  } else {
    ri[RI::RUN_FixTemperature] = static_cast<uint8_t>(fixed);
  }
  ri[RI::RUN_MaxTemperature] =
      static_cast<uint8_t>(std::atoi(Param(kOptions, "Temperature_Max", 250, "54").c_str()));
  ri[RI::RUN_MinTemperature] =
      static_cast<uint8_t>(std::atoi(Param(kOptions, "Temperature_Min", 250, "0").c_str()));
  uint16_t flags = Get16(ri + RI::Flags);
  flags = static_cast<uint16_t>((flags & ~1u) | (ParamInt("MP_EraseCheckStatus") != 0 ? 1u : 0u));

  int writeClock = std::atoi(Fdb("Flash Info", "Flash Write Clock", 250, "0").c_str());
  runWord |= 1u << 3;
  if (FdbInt(kOptions, "Level_1_wClock") != 0) {
    WriteClockLevel("Level_%d_wClock", "Level_%d_wCap", static_cast<int>(sizeGB), &writeClock);
  }
  if (FdbInt(kOptions, "Level_1_CEwClock") != 0) {
    WriteClockLevel("Level_%d_CEwClock", "Level_%d_wCE", static_cast<int>(m_nFlashCount),
                    &writeClock);
  }
  int code = WriteClockCode(writeClock);
  runWord &= ~7u;
  if (code < 0) {
    runWord &= ~(1u << 3);
  } else {
    runWord |= static_cast<uint32_t>(code);
  }

  if (dynamicCe) {
    int on = Get16(ri + RI::CEBitMap) != 0 ? 1 : 0;
    flags = static_cast<uint16_t>((flags & ~2u) | (on ? 2u : 0u));
    note(Format("Get AutoCap_DynamicCE_En=%d", on));
  }

  int board = driveini::ReadInt(g_ParamIniPath, "Device Info", "MP_BoardType", 0);
  int user = driveini::ReadInt(g_ParamIniPath, "Device Info", "MP_UserType", 0);
  runWord = (runWord & ~0xFFF0u) | (static_cast<uint32_t>(board) & 0xF) << 4 |
            (static_cast<uint32_t>(user) & 0xFF) << 8;
  auto setBit = [&](int bit, bool on) {
    runWord = on ? runWord | (1u << bit) : runWord & ~(1u << bit);
  };
  setBit(22, flag("DisableSmartC4"));
  bool c4ReInit = driveini::ReadInt(kRUZeriSettingPath, "General Info", "SmartC4ReInit", 0) == 1;
  if (c4ReInit) setBit(22, false);
  setBit(26, c4ReInit);
  if (flag("DisableSmartC7")) setBit(21, true);
  if (flag("DisableSmart01")) setBit(23, true);
  int sequence = FdbInt(kOptions, "FlhWriteSequence");
  runWord = (runWord & ~(3u << 27)) |
            (sequence >= 1 && sequence <= 3 ? static_cast<uint32_t>(sequence) << 27 : 0u);
  if (FdbInt(kOptions, "MPPerformance2EN") == 1) setBit(25, true);

  uint16_t bbStatusMap = Get16(ri + RI::CEBitMapForBBStatus);
  // A map the drive's record holds stays; only an unset one is taken from the slot's file.
  if (bbStatusMap == 0 || bbStatusMap == 0xFFFF) {
    bbStatusMap = 16;
    ReadBlockInfoFile(&bbStatusMap);
  }
  Put16(ri + RI::CEBitMapForBBStatus, bbStatusMap);

  int bbThreshold = FdbInt(kOptions, "RUN_BB_Threshold");
  int slcLimit = FdbInt(kOptions, "RUN_SLC_MarkBadLimit");
  uint8_t thresholds = ri[RI::Thresholds] & 0x03;
  if (bbThreshold >= 1 && bbThreshold <= 7) thresholds |= static_cast<uint8_t>(bbThreshold << 2);
  if (slcLimit >= 1 && slcLimit <= 7) thresholds |= static_cast<uint8_t>(slcLimit << 5);
  ri[RI::Thresholds] = thresholds;
  flags = static_cast<uint16_t>((flags & ~8u) | ((ParamInt("Win10TxBenchTrim") & 1) << 3));
  if (FdbInt(kOptions, "FLH_GenHeaderSetFeature") == 1) setBit(29, true);
  Put16(ri + RI::Flags, flags);
  Put32(ri + RI::RunWord, runWord);

  note(Format("Run Info CE map=%x, CE map=%x", Get16(ri + RI::CEBitMap), m_wCEMap));
  if (m_wCEMap != 0) {
    Put16(ri + RI::CEBitMap, m_wCEMap);
    note(Format("Set CE map=%x", m_wCEMap));
  }
  ri[RI::FactoryCode] = m_bFrameCode;
  note(Format("flash num=%u, ssd size=%u, m_PhysicalSize=%u", m_nFlashCount, lba, m_PhysicalSize));
  note(Format("Two Pass Program Type = %d", (flags >> 2) & 1));
  std::memcpy(rec + R::MpInfo, ri, RI::kSize);

  std::string stationName = Mpt("TestStation", 10);
  bool rdtStationName = platform::StartsWithNoCase(stationName, "RDT") ||
                        platform::StartsWithNoCase(stationName, "SortRDT") ||
                        platform::StartsWithNoCase(stationName, "ReRDT");
  if (!(numberingStation && rdtStationName)) {
    std::memset(rec + R::ubAP_RDTFWVer, ' ', 8);
    std::string rdtVersion = m_strFlashText.substr(0, 8);
    PutDriveString(rec + R::ubAP_RDTFWVer, 8, rdtVersion.data(), rdtVersion.size(), 0);
  }

  if (flag("Enable_ODT")) {
    rec[R::ubPadODTEnable] = 1;
    rec[R::ubPadODT] = 2;
    rec[R::ubSetFlashODT] = 3;
  }
  struct {
    const char* key;
    size_t offset;
  } const kByteKeys[] = {
      {"FlashInterface", R::ubFlashInterface}, {"FlashClock", R::ubFlashClk},
      {"FlashODT", R::ubSetFlashODT},          {"FlashDrive", R::ubSetFlashDrive},
      {"PadODTEnable", R::ubPadODTEnable},     {"PadODT", R::ubPadODT},
      {"PadDriveEnable", R::ubDrivingEnable},  {"PadDrive-ALE", R::ubALEPads},
      {"PadDrive-CLE", R::ubCLEPads},          {"PadDrive-WE", R::ubnWEPads},
      {"PadDrive-RE", R::ubnREPads},           {"PadDrive-FRDY", R::ubFRDYPads},
      {"PadDrive-WP", R::ubnWPPads},           {"PadDrive-DQS", R::ubDQSPads},
      {"PadDrive-DATA", R::ubDataPads},        {"PadDrive-CE", R::ubnCEPads}};
  for (const auto& k : kByteKeys) {
    int v = ParamInt(k.key);
    if (v != 0) rec[k.offset] = static_cast<uint8_t>(v);
  }

  Put16(rec + R::uwReadSDLLOffsetCH0, ScanReadDelta[0] & 0xFFFF);
  Put16(rec + R::uwReadSDLLOffsetCH1, ScanReadDelta[1] & 0xFFFF);
  Put16(rec + R::uwProgramSDLLOffsetCH0, ScanWriteDelta[0] & 0xFFFF);
  Put16(rec + R::uwProgramSDLLOffsetCH1, ScanWriteDelta[1] & 0xFFFF);
  rec[R::ubREBDuty] = static_cast<uint8_t>(ScanBestDuty[0]);
  rec[R::ubREBDuty + 1] = static_cast<uint8_t>(ScanBestDuty[1]);
  if (m_dwFlashInterfaceScan < 256) {
    rec[R::ubFlashInterface_Scan] = static_cast<uint8_t>(m_dwFlashInterfaceScan);
  }
  if (m_dwFlashClockScan < 256)
    rec[R::ubFlashClock_Scan] = static_cast<uint8_t>(m_dwFlashClockScan);

  for (int i = 0; i < static_cast<int>(R::kSize); ++i) {
    std::string v =
        driveini::ReadTrimmed(g_ParamIniPath, "InfoBlock", Format("Byte_%d", i).c_str(), "", 5);
    if (!v.empty()) rec[i] = static_cast<uint8_t>(std::strtoul(v.c_str(), nullptr, 16));
  }

  std::string outside =
      driveini::ReadTrimmed(g_ParamIniPath, "InfoBlock", "InfoB_FileName", "", 250);
  if (!outside.empty()) {
    std::FILE* f = platform::OpenFile(outside, "rb");
    if (f == nullptr) {
      return fail("S_xMA", Format("Load Outside InfoBlock File: %s failed!!!", outside.c_str()));
    }
    uint8_t content[R::kSize + 1];
    size_t n = std::fread(content, 1, sizeof content, f);
    uint64_t length = n;
    std::fclose(f);
    platform::GetFileSize(outside, &length);
    if (length != R::kSize || n != R::kSize) {
      return fail("S_xMB", Format("InfoBlock File Size != 512 (%d) !!!", static_cast<int>(length)));
    }
    std::memcpy(rec, content, R::kSize);
    WriteReport(Format("Modify InfoBlock: from OutSide File %s", outside.c_str()), false);
  }

  if (ParamInt("DownLoadInfo") == 1) {
    SaveBufferToFile(
        Format("%s\\ModifyInfoW-%d.bin", m_strBinInfoFolder.c_str(), static_cast<int>(m_nSlotNo)),
        rec, R::kSize);
  }
  WriteReport("Modify InfoBlock OK.", false);
  return true;
}
