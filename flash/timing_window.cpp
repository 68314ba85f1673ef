// Flash timing window scan: pad set-up, a random page to every populated position, then per REB
// duty the controller's delay-line scan at every bank and die; the widest common read window
// picks each channel's duty and the window centres become the delay offsets.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "device/sata_cmd.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "platform/clock.h"
#include "platform/format.h"

namespace {

// Sweep index to the duty code written to the controller.
constexpr uint32_t kRebDutyOrder[CSlotWorker::kDutyCodes] = {0, 8,  1, 9,  2, 10, 3, 11,
                                                             4, 12, 5, 13, 6, 14, 7, 15};
constexpr uint32_t kRegRebDutyA = 0x04002180;  // bits 8-11: REB duty code
constexpr uint32_t kRegRebDutyB = 0x04002184;
constexpr uint32_t kRegPadA = 0x04009800;
constexpr uint32_t kRegPadB = 0x04009A00;
constexpr uint32_t kRegPadChannelA = 0x04009820;
constexpr uint32_t kRegPadChannelB = 0x04009A20;
constexpr uint8_t kMailboxWindowHigh = 0x33;
constexpr uint32_t kPadBlockSize = 1024;
constexpr uint32_t kSettableBytes = 512;
constexpr uint16_t kMissingEdge = 0xAAAA;
constexpr uint32_t kReadEdgeLimit = 0x200;
constexpr uint32_t kCommonMaxStart = 0x1FF;
constexpr uint32_t kDefaultCriterion = 50;
constexpr uint32_t kMaxBanks = 8;
constexpr uint32_t kMaxPositions = 128;    // channels (2) x banks x dies of one duty's table
constexpr uint32_t kMaxPageSectors = 255;  // the page commands' count field

// Block bytes 0..17 from these keys of param.ini Options, when non-zero.
constexpr const char* kPadKeys[18] = {
    "FlashInterface", "FlashClock",     "FlashODT",     "FlashDrive",   "PadODTEnable",
    "PadODT",         "PadDriveEnable", "PadDrive-ALE", "PadDrive-CLE", "PadDrive-WE",
    "PadDrive-RE",    "PadDrive-FRDY",  "PadDrive-WP",  "PadDrive-DQS", "PadDrive-DATA",
    "PadDrive-CE",    "Round",          "Scan_Interval"};

// SDLL result record: 16-bit values, channel 0 edges at 0..6, channel 1 at 8..14 (read min,
// read max, write min, write max), then the current read and write delay of channel 0 and 1.
constexpr const char* kEdgeMessages[8] = {
    "Issue Can Not Find CH0-Read-Min Bank : %d Die : %d  Data : 0x%2X%2X!!!",
    "Issue Can Not Find CH0-Read-Max Bank : %d Die : %d Data : 0x%2X%2X!!!",
    "Issue Can Not Find CH0-Write-Min Bank : %d Die : %d Data : 0x%2X%2X!!!",
    "Issue Can Not Find CH0-Write-Max Bank : %d Die : %d Data : 0x%2X%2X!!!",
    "Issue Can Not Find CH1-Read-Min Bank : %d Die : %d Data : 0x%2X%2X!!!",
    "Issue Can Not Find CH1-Read-Max Bank : %d Die : %d Data : 0x%2X%2X!!!",
    "Issue Can Not Find CH1-Write-Min : %d Die : %d Data : 0x%2X%2X!!!",
    "Issue Can Not Find CH1-Write-Max Bank : %d Die : %d Data : 0x%2X%2X!!!"};

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetU32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint32_t ParseHex(const std::string& text, size_t digits) {
  std::string part = text.substr(0, digits);
  return static_cast<uint32_t>(std::strtoul(part.c_str(), nullptr, 16));
}

// Sign and magnitude in 16 bits; zero counts as negative.
uint32_t SignMagnitude(int64_t value) {
  if (value > 0) return static_cast<uint32_t>(value & 0x7FFF);
  return static_cast<uint32_t>((-value) & 0x7FFF) | 0x8000;
}

}  // namespace

bool CSlotWorker::ReadWriteReg(uint32_t mode, uint32_t address, uint32_t value, uint32_t length) {
  if (!BuffersReady()) return false;
  BYTE size = static_cast<BYTE>(length);
  if (mode == 0) {
    std::memset(m_RegBuf, 0, sizeof m_RegBuf);
    PutU32(m_RegBuf, address);
    PutU32(m_RegBuf + 4, value);
    if (!SetAPKey(true, 300)) return false;
    if (m_pSataCmd->Write4ByteReg(m_RegBuf, size) == 0) {
      return FailWithReport("I_x33", "Failed! Write4ByteReg command Failed !!");
    }
    return true;
  }
  if (mode == 1) {
    std::memset(m_CmdBuf, 0, sizeof m_CmdBuf);
    PutU32(m_CmdBuf, address);
    if (!SetAPKey(true, 300)) return false;
    if (m_pSataCmd->DirectWriteSRAM(m_CmdBuf, 1, 0, kMailboxWindowHigh) == 0) {
      return FailWithReport("I_x33", "Failed! DirectWriteSRAM command Failed !!");
    }
    if (!SetAPKey(true, 300)) return false;
    std::memset(m_RegBuf, 0, sizeof m_RegBuf);
    if (m_pSataCmd->Read4ByteReg(m_RegBuf, size) == 0) {
      return FailWithReport("I_x33", "Failed! Read4ByteReg command Failed !!");
    }
    return true;
  }
  return true;
}

bool CSlotWorker::ReadChannelCeMapping() {
  if (!BuffersReady()) return false;
  std::array<uint8_t, 1024> page = {};
  if (!SetAPKey(true, 300)) return false;
  if (m_pSataCmd->GetSystemInfo(page.data(), 1) == 0) {
    Fail("I_x08", "Issue GetSystemInfo Command Failed.");
    return false;
  }
  m_dwFlashInterfaceScan = page[0xF4];
  m_dwFlashClockScan = page[0xF5];
  ScanChannelMapping[0] = page[0x148];
  ScanChannelMapping[1] = page[0x149];
  return true;
}

bool CSlotWorker::ScanWindow() {
  if (!BuffersReady()) return false;
  WriteReport("Scan Window:", true);
  const int64_t started = platform::ProgramClock();
  if (!GetSystemInfo()) return false;

  // The geometry the tables hold, checked before any scan command.
  const uint32_t channels = m_nCENumberMode;
  const uint32_t banks = channels != 0 ? m_nCECount / channels : 0;
  const uint32_t dies = m_nDiePerCE;
  const uint32_t pageSectors = m_nPageSectors;
  if (channels == 0 || channels > 2 || banks > kMaxBanks || 2 * banks * dies > kMaxPositions ||
      pageSectors == 0 || pageSectors > kMaxPageSectors) {
    return FailWithReport(
        "D_x16", Format("Scan Window - Flash geometry not supported: CH=%u Bank=%u Die=%u Page=%u",
                        channels, banks, dies, pageSectors));
  }
  const int startIndex = driveini::ReadInt(g_ParamIniPath, "Options", "Start_REB_Duty", 0);
  int endIndex = driveini::ReadInt(g_ParamIniPath, "Options", "End_REB_Duty", 0);
  if (endIndex == 0) endIndex = 1;
  if (endIndex > static_cast<int>(kDutyCodes) || endIndex < 0 || startIndex < 0) {
    return FailWithReport(
        "D_x16", Format("Scan Window - REB duty range %d..%d not supported", startIndex, endIndex));
  }

  if (!m_bICVersion1 && !m_bICVersion2) WriteReport("Error IC Ver", true);
  std::array<uint8_t, kPadBlockSize> block = {};
  const int interfaceCode = GetEnableToggle2(false);
  block[0] = static_cast<uint8_t>(interfaceCode);
  WriteReport(Format("FLH_IF=%d", block[0]), true);
  const uint32_t clockLevel = SetRDTClockLevel(false);
  block[1] = static_cast<uint8_t>(clockLevel);
  if (clockLevel >= 6 && interfaceCode == 1) {
    return FailWithReport(
        "S_xMC", Format("Flash Clock > 100MHz, Must use Toggle2 to run !!!, set FLH_Interface=%d",
                        interfaceCode));
  }
  WriteReport(Format("Flh_Clk=%d", static_cast<int>(clockLevel)), true);
  for (uint32_t n = 0; n < 18; ++n) {
    int v = driveini::ReadInt(g_ParamIniPath, "Options", kPadKeys[n], 0);
    if (v != 0) block[n] = static_cast<uint8_t>(v);
  }
  std::string ldpc =
      driveini::ReadTrimmed(g_ParamIniPath, "Options", "Scan_LDPC_Error_Bit", "", 10);
  uint32_t ldpcBits = ldpc.empty() ? 0x03FF : ParseHex(ldpc, ldpc.size());
  block[18] = static_cast<uint8_t>(ldpcBits);
  block[19] = static_cast<uint8_t>(ldpcBits >> 8);
  for (uint32_t n = 0; n < kSettableBytes; ++n) {
    std::string key = Format("Byte_%d", n);
    std::string text = driveini::ReadTrimmed(g_ParamIniPath, "Scan_SDLL_Para", key.c_str(), "", 5);
    if (!text.empty()) block[n] = static_cast<uint8_t>(ParseHex(text, 2));
  }
  WriteReport(Format("LDPC Error Bit : 0x%02X%02X ", block[19], block[18]), true);

  if (!SetAPKey(true, 300)) return false;
  if (m_pSataCmd->VenderInitialPadAndDrive(block.data(), 0) == 0) {
    if (GetSystemInfo()) {
      return FailWithReport("I_x101", "Issue Vender_InitialPadAndDrive Command Failed !!!");
    }
    // The page the failed read left holds the failing CEs.
    uint32_t mask = GetU32(m_pDataBufB + 0xFC);
    std::string failText;
    std::vector<std::string> locations;
    if (mask != 0) {
      failText = " Fail CE: ";
      for (int ce = 0; ce < 32; ++ce) {
        if ((mask >> ce & 1) == 0) continue;
        failText += Format("%d,", ce);
        std::string location = GetBoardFlashMapIni(static_cast<uint16_t>(ce));
        if (std::find(locations.begin(), locations.end(), location) == locations.end()) {
          locations.push_back(location);
        }
      }
    }
    std::string message =
        Format("Issue Vender_InitialPadAndDrive Command Failed !!! %s", failText.c_str());
    if (!locations.empty()) {
      message += "[" + locations[0];
      for (size_t i = 1; i < locations.size(); ++i) message += "," + locations[i];
      message += "]";
    }
    return FailWithReport("I_x101", message);
  }

  if (!ReadWriteReg(1, kRegPadA, 0, 4) || !ReadWriteReg(1, kRegPadB, 0, 4)) return false;
  for (uint32_t ch = 0; ch < channels; ++ch) {
    if (!ReadWriteReg(1, kRegPadChannelA + 4 * ch, 0, 4) ||
        !ReadWriteReg(1, kRegPadChannelB + 4 * ch, 0, 4)) {
      return false;
    }
  }

  std::memset(ScanReadCentre, 0, sizeof ScanReadCentre);
  std::memset(ScanWriteCentre, 0, sizeof ScanWriteCentre);
  std::memset(ScanWindowTable, 0xFF, sizeof ScanWindowTable);
  uint32_t failDuty[kDutyCodes] = {};
  uint32_t failBank[2][kMaxBanks] = {};
  const uint16_t ceMap = m_wCEMap;
  auto populated = [&](uint32_t ch, uint32_t bank) {
    return ceMap == 0 || (ceMap >> (ch * 8 + bank) & 1) != 0;
  };
  auto at = [&](uint32_t ch, uint32_t bank, uint32_t die, uint32_t item) {
    return ((ch * banks + bank) * dies + die) * 4 + item;
  };

  uint8_t* page = m_pDataBufA;
  FillRandom(page, pageSectors * 512);
  for (uint32_t ch = 0; ch < channels; ++ch) {
    for (uint32_t b = 0; b < banks; ++b) {
      if (!populated(ch, b)) continue;
      for (uint32_t d = 0; d < dies; ++d) {
        if (!SetAPKey(true, 300)) return false;
        if (m_pSataCmd->CacheWriteFlash(page, static_cast<BYTE>(ch), static_cast<BYTE>(b),
                                        static_cast<BYTE>(d), pageSectors) == 0) {
          return FailWithReport("T_x17", "Issue CACHE_WRITE_FLASH Command Failed !!!");
        }
      }
    }
  }

  int criterion = driveini::ReadInt(g_ParamIniPath, "Options", "Scan_Window_Criteria", 0);
  if (criterion == 0) criterion = kDefaultCriterion;
  bool timingFail = false;
  uint8_t record[512] = {};
  uint16_t delays[4] = {};  // current delays of the last record: ch 0 read, write, ch 1 ...
  for (int index = startIndex; index < endIndex; ++index) {
    const uint32_t duty = kRebDutyOrder[index];
    for (uint32_t reg : {kRegRebDutyA, kRegRebDutyB}) {
      if (!ReadWriteReg(1, reg, 0, 4)) return false;
      uint32_t v = (GetU32(m_RegBuf + 4) & ~0x0F00u) | duty << 8;
      if (!ReadWriteReg(0, reg, v, 4)) return false;
    }
    for (uint32_t b = 0; b < banks; ++b) {
      for (uint32_t d = 0; d < dies; ++d) {
        if (!SetAPKey(true, 300)) {
          WriteReport("Scan Window APKey Fail", true);
          WriteErrorReport();
          return false;
        }
        if (m_pSataCmd->ScanSDLL(page, 0xFF, static_cast<BYTE>(b), static_cast<BYTE>(d),
                                 pageSectors) == 0) {
          WriteReport(Format("Scan_SDLL Command Abort!!.Duty:%d Bank:%d  Die:%d", duty, b, d),
                      true);
          failDuty[duty] = 1;
          continue;
        }
        if (!SetAPKey(true, 300)) return false;
        std::memset(record, 0, sizeof record);
        if (m_pSataCmd->DirectReadSRAM(record, 1, 0, 0) == 0) {
          return FailWithReport("I_S21", "Issue DirectReadSRAM Command Failed !!!");
        }
        for (int field = 0; field < 8; ++field) {
          const uint8_t* p = record + field * 2;
          if (p[0] != 0xAA || p[1] != 0xAA) continue;
          failDuty[duty] = 1;
          failBank[field < 4 ? 0 : 1][b] = 1;
          m_strErrorMsg = Format(kEdgeMessages[field], b, d, p[0], p[1]);
          WriteReport(m_strErrorMsg, true);
        }
        WriteReport(Format("Duty : %d Bank : %d  Die : %d", duty, b, d), true);
        for (uint32_t ch = 0; ch < 2; ++ch) {
          int v[4];
          for (uint32_t item = 0; item < 4; ++item) {
            v[item] = GetU16(record + ch * 8 + item * 2);
            ScanWindowTable[duty][at(ch, b, d, item)] = static_cast<uint32_t>(v[item]);
          }
          WriteReport(Format("CH %d Read-Min : %d Read-Max : %d Write-Min : %d Write-Max : %d "
                             "(Range R=%d/W=%d)",
                             ch, v[0], v[1], v[2], v[3], v[1] - v[0], v[3] - v[2]),
                      true);
        }
        for (int i = 0; i < 4; ++i) delays[i] = GetU16(record + 16 + i * 2);
        if (GetU16(record) > kReadEdgeLimit || GetU16(record + 2) > kReadEdgeLimit) {
          timingFail = true;
        }
        if (GetU16(record + 8) > kReadEdgeLimit || GetU16(record + 10) > kReadEdgeLimit) {
          int check = driveini::ReadInt(kRUZeriSettingPath, "General Info", "ChkCHCE", 1);
          if (check != 0 && m_nCECount != 1) timingFail = true;
        }
      }
    }
  }
  if (timingFail) return FailWithReport("F_x09", "Scan Window - Flash Timing fail!!!");
  if (!ReadChannelCeMapping()) {
    WriteErrorReport();
    return false;
  }
  bool allFailed = true;
  for (uint32_t c = 0; c < kDutyCodes; ++c) {
    if (failDuty[c]) {
      WriteReport(Format("Fail Duty : %d", c), true);
    } else {
      allFailed = false;
    }
  }
  if (allFailed) {
    WriteReport(Format("Mapping0:%2X Mapping1:%2X", ScanChannelMapping[0], ScanChannelMapping[1]),
                true);
    for (uint32_t ch = 0; ch < 2; ++ch) {
      for (uint32_t b = 0; b < kMaxBanks; ++b) {
        WriteReport(Format("FailCE[%d][%d]= %d", ch, b, failBank[ch][b]), true);
      }
    }
    std::string failText;
    for (uint32_t ch = 0; ch < 2; ++ch) {
      for (uint32_t b = 0; b < kMaxBanks; ++b) {
        if (!failBank[ch][b]) continue;
        // The CE of the (b + 1)-th populated slot of the channel.
        uint32_t seen = 0;
        for (uint32_t p = 0; p < 8; ++p) {
          if ((ScanChannelMapping[ch] >> p & 1) == 0 || ++seen != b + 1) continue;
          failText += Format(" CE_%d", ch == 0 ? p : p + 8);
          break;
        }
      }
    }
    return FailWithReport("I_x96", Format("Issue Can Not Find Window!!! %s", failText.c_str()));
  }

  // Common windows of every duty that did not fail: the largest minimum and smallest maximum
  // over all banks and dies.
  uint32_t bestWidth[2] = {};
  uint32_t bestDuty[2] = {};
  uint32_t lastWidth[2][2] = {};  // [channel slot][0 read, 1 write]
  auto common = [&](uint32_t duty, uint32_t ch, uint32_t minItem, uint32_t* centre) {
    uint32_t largestMin = 0;
    uint32_t smallestMax = kCommonMaxStart;
    for (uint32_t b = 0; b < banks; ++b) {
      for (uint32_t d = 0; d < dies; ++d) {
        largestMin = std::max(largestMin, ScanWindowTable[duty][at(ch, b, d, minItem)]);
        smallestMax = std::min(smallestMax, ScanWindowTable[duty][at(ch, b, d, minItem + 1)]);
      }
    }
    *centre = (largestMin + smallestMax) / 2;
    return largestMin > smallestMax ? 0u : smallestMax - largestMin;
  };
  for (int index = startIndex; index < endIndex; ++index) {
    const uint32_t duty = kRebDutyOrder[index];
    if (failDuty[duty]) continue;
    for (uint32_t ch = 0; ch + 1 < channels; ++ch) {  // pass A
      uint32_t width = common(duty, ch, 0, &ScanReadCentre[duty][ch]);
      lastWidth[0][0] = width;
      if (ch == 0 && width > bestWidth[0]) {
        bestWidth[0] = width;
        bestDuty[0] = duty;
      }
    }
    for (uint32_t ch = 1; ch < channels; ++ch) {  // pass B
      uint32_t width = common(duty, ch, 0, &ScanReadCentre[duty][ch]);
      lastWidth[1][0] = width;
      if (ch == channels - 1 && width > bestWidth[1]) {
        bestWidth[1] = width;
        bestDuty[1] = duty;
      }
    }
    for (uint32_t ch = 0; ch + 1 < channels; ++ch) {  // pass C
      lastWidth[0][1] = common(duty, ch, 2, &ScanWriteCentre[duty][ch]);
    }
    for (uint32_t ch = 1; ch < channels; ++ch) {  // pass D
      lastWidth[1][1] = common(duty, ch, 2, &ScanWriteCentre[duty][ch]);
    }
  }
  ScanBestDuty[0] = bestDuty[0];
  ScanBestDuty[1] = bestDuty[1];
  ScanSummary = Format("CH0sw:R=%d/W=%d*CH1sw:R=%d/W=%d", lastWidth[0][0] + 1, lastWidth[0][1] + 1,
                       lastWidth[1][0] + 1, lastWidth[1][1] + 1);

  const uint32_t lastChannel = channels - 1;
  const std::array<std::pair<uint32_t, uint32_t>, 2> checks = {
      std::make_pair(0u, bestDuty[0]), std::make_pair(lastChannel, bestDuty[1])};
  for (const auto& [ch, duty] : checks) {
    int64_t readOffset =
        static_cast<int64_t>(ScanReadCentre[duty][ch]) - static_cast<int16_t>(delays[ch * 2]);
    int64_t writeOffset =
        static_cast<int64_t>(ScanWriteCentre[duty][ch]) - static_cast<int16_t>(delays[ch * 2 + 1]);
    ScanReadDelta[ch] = SignMagnitude(readOffset);
    ScanWriteDelta[ch] = SignMagnitude(writeOffset);
    for (uint32_t b = 0; b < banks; ++b) {
      if (!populated(ch, b)) continue;
      for (uint32_t d = 0; d < dies; ++d) {
        const uint32_t* w = &ScanWindowTable[duty][at(ch, b, d, 0)];
        // A missing minimum (0xAAAA) reads as inverted; a missing maximum leaves no window.
        const bool readFound = w[0] != kMissingEdge && w[1] != kMissingEdge;
        const bool writeFound = w[2] != kMissingEdge && w[3] != kMissingEdge;
        if (w[1] != kMissingEdge && w[1] < w[0]) {
          return FailWithReport(
              "D_S15",
              Format("     Duty_%d CH_%d Bank_%d Die_%d : Read_Min : %d  > Read_Max : %d !!", duty,
                     ch, b, d, w[0], w[1]));
        }
        if (w[3] != kMissingEdge && w[3] < w[2]) {
          return FailWithReport(
              "D_S15",
              Format("     Duty_%dCH_%d Bank_%d Die_%d : Write_Min : %d  > Write_Max : %d !!", duty,
                     ch, b, d, w[2], w[3]));
        }
        uint32_t readWidth = readFound ? w[1] - w[0] : 0;
        uint32_t writeWidth = writeFound ? w[3] - w[2] : 0;
        if (static_cast<int64_t>(readWidth) < criterion) {
          return FailWithReport(
              "D_S14", Format("     Duty_%d CH_%d Bank_%d Die_%d : Read Win = %d  < %d !!", duty,
                              ch, b, d, readWidth, criterion));
        }
        if (static_cast<int64_t>(writeWidth) < criterion) {
          return FailWithReport(
              "D_S14", Format("     Duty_%d CH_%d Bank_%d Die_%d : Write Win = %d  < %d !!", duty,
                              ch, b, d, writeWidth, criterion));
        }
      }
    }
  }

  m_dwStepEndClock = platform::ProgramClock();
  m_dStepSeconds = static_cast<double>(m_dwStepEndClock - started) / 1000.0;
  WriteReport(Format("Scan Window Process OK- Total take %.3f sec.", m_dStepSeconds), true);
  return true;
}
