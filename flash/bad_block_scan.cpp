// The bad-block scan: reads the drive's table, counts it per CE, die and plane into the slot
// report and the block-information record, and hands the counts to the judgement
// (bad_block_judgement.cpp).
//
// Scan form: early bad blocks, after the RDT information record, the BIN type's plane digit and,
// on request, the table checksum are checked. Read-back form: all, later and early bad blocks,
// each later one with its failure kind:
//
//   kind  type  group  suffix                    kind  type  group  suffix
//   0     0xFF  later  Raid Read Bad             7     7     early  Program Bad-RDT
//   1     1     later  Erase Bad-Run             8     8     early  Read Bad-RDT
//   2     2     later  Program Bad-Run           9     9     early  Erase-OLB
//   3     3     later  Read Bad-Run              10    10    early  Program-OLB
//   4     4     later  Raid Read Bad-Run         11    11    early  Read-OLB
//   5     5     early  RDT_Bad                   12    12    early  Raid-OLB
//   6     6     early  Erase Bad-RDT
//
// Per-plane limit: blocks per CE x percent / 100 / dies per CE / planes per die (unsigned, in
// that order, the product in 64 bits), minus MaxBBOffset, floor 0.
//
// RDT information record fields read here: 12 bit 1 CE map valid | 14 even/odd loop nibbles |
// 17 bit 4 RDT built the table | 18 bits 6-7 retest, cache test | 19 u16 CE map | 21 u16 table
// checksum | 23 mode bits | 27 bits 0-1 build mode | 42 u16 test units | 47-49 temperatures |
// 50-53 firmware version | 56-59 loops and ECC | 60 u32 total seconds.
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "device/sata_cmd.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/station_utils.h"
#include "drive/step_letter.h"
#include "flash/bad_block_scan_state.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "ui/control.h"

std::atomic<uint8_t> g_bScanWithoutAutoCapacity{0};
std::string g_strLaterBadLimit;

namespace {

using State = CSlotWorker::BadBlockScanState;

constexpr uint32_t kKeyDelayMs = 300;
constexpr uint32_t kListEntries = 32768;
constexpr uint32_t kStationMP = 3;
constexpr uint32_t kStationSortMP = 8;
// System-information bytes of the RDT firmware's date, and the row the "RAW = " dump shows.
constexpr uint32_t kRdtFwDateOffset = 0x160;
constexpr uint32_t kRdtFwDateLength = 9;
constexpr uint32_t kRawDumpOffset = 0x160;
constexpr uint32_t kRawDumpLength = 16;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint8_t KindType(uint32_t kind) { return kind == 0 ? 0xFF : static_cast<uint8_t>(kind); }

std::string Text(const char* file, const char* section, const char* key) {
  return driveini::ReadTrimmed(file, section, key, "", 260);
}

bool Given(const std::string& text) { return !text.empty() && text != "0"; }

// " Plane0=a, Plane1=b" forms: sep between the counts.
std::string PlaneCounts(const uint32_t* c, uint32_t planes, const char* sep) {
  std::string out = Format("Plane0=%u", c[0]);
  for (uint32_t p = 1; p < planes && p < State::kPlanes; ++p)
    out += Format("%sPlane%u=%u", sep, p, c[p]);
  return out;
}

// Suffix of an address line of kind k on plane p of a die with `planes` planes; programAsRead
// picks the read-back-of-a-program-failure form.
const char* KindSuffix(uint32_t kind, uint32_t plane, uint32_t planes, bool programAsRead) {
  static const char* const kSuffix[13] = {
      "Raid Read Bad", "Erase Bad-Run", "Program Bad-Run", "Read Bad-Run", "Raid Read Bad-Run",
      "RDT_Bad",       "Erase Bad-RDT", "Program Bad-RDT", "Read Bad-RDT", "Erase-OLB",
      "Program-OLB",   "Read-OLB",      "Raid-OLB"};
  if (!programAsRead || (kind != 2 && kind != 7 && kind != 10)) return kSuffix[kind];
  if (planes == 4) {
    if (kind == 10 && plane == 3) return "Read-RDT(P)";
    return kind == 2 ? "Read-Run(P)" : kind == 7 ? "Read-RDT(P)" : "Read-OLB(P)";
  }
  if (planes == 2 && kind == 10 && plane == 1) return "Read-OLB(P)";
  return kind == 2 ? "Read Bad-Run(P)" : kind == 7 ? "Read Bad-RDT(P)" : "Read Bad-OLB(P)";
}

// Blanks between "Plane:%d;" and the block text: five on the lines the drive's tool aligns so.
const char* AddressGap(uint32_t kind, uint32_t plane, uint32_t planes) {
  if (planes == 2 && plane == 1 && kind == 3) return "     ";
  if (planes == 4 && plane == 1 && kind == 8) return "     ";
  return "    ";
}

std::string OnOff(bool enable) { return enable ? "Enable" : "Disable"; }

}  // namespace

namespace flashscan {

uint32_t PlaneLimit(uint32_t blocksPerCE, uint32_t percent, uint32_t dies, uint32_t planes,
                    uint32_t offset) {
  if (dies == 0 || planes == 0) return 0;
  uint64_t limit = uint64_t{blocksPerCE} * percent / 100 / dies / planes;
  return limit > offset ? static_cast<uint32_t>(std::min<uint64_t>(limit - offset, UINT32_MAX)) : 0;
}

uint32_t MaxBBOffset() {
  return static_cast<uint32_t>(driveini::ReadInt(g_ParamIniPath, "Options", "MaxBBOffset", 0));
}

uint32_t PhysicalCE(uint32_t c, uint64_t presentMap, bool byPosition, uint32_t previous) {
  if (byPosition || presentMap == 0) return c;
  uint32_t seen = 0;
  for (uint32_t bit = 0; bit < 64; ++bit) {
    if ((presentMap >> bit & 1) == 0) continue;
    if (seen++ == c) return bit;
  }
  return previous;
}

}  // namespace flashscan

bool CSlotWorker::ScanBadBlockAutoCapacity(uint8_t bScanEarlyBad, int nReportMode,
                                           ui::Control* pProgress, int nProgressSpan,
                                           uint8_t bShowBlockAddress, BlockInfoRecord* pBlockInfo,
                                           uint8_t bShowDriveInfo) {
  auto fail = [&](const char* code, const std::string& message) {
    Fail(code, message);
    WriteErrorReport();
    return false;
  };
  auto failCalled = [&]() {  // a called step's code takes the scan's letter
    ReplaceStepLetter(m_strErrorCode, 'J');
    WriteErrorReport();
    return false;
  };
  // The arrays hold 64 CEs of 16 dies of 4 planes, and the progress step and the limits divide
  // by the CE and die counts: any other geometry is refused before anything is counted.
  uint32_t bound = m_bPhysicalCEIndex ? 64 : m_nCECount;
  if (m_nCECount == 0 || m_nDiePerCE == 0 || m_nDiePerCE > State::kDies || bound > State::kCes ||
      m_nPlaneCount == 0 || m_nPlaneCount > State::kPlanes) {
    return fail("F_J42", Format("Flash geometry not supported: CE=%u, Die=%u, Plane=%u", m_nCECount,
                                m_nDiePerCE, m_nPlaneCount));
  }
  if (!BuffersReady()) return false;
  // The table read here is released whichever way the scan ends.
  struct TableRelease {
    CSlotWorker* worker;
    ~TableRelease() { worker->FreeBlockStatusMap(); }
  } tableRelease{this};
  std::unique_ptr<State> owned(new (std::nothrow) State());
  std::unique_ptr<uint16_t[]> list(new (std::nothrow) uint16_t[kListEntries]);
  std::unique_ptr<uint32_t[][16][4]> pass(new (std::nothrow) uint32_t[State::kCes][16][4]);
  if (!owned || !list || !pass) return fail("I_J51", "Allocate Memory Failed !!!");
  State& s = *owned;
  s.scanForm = bScanEarlyBad != 0;
  s.blockInfo = pBlockInfo;

  // 1. Settings.
  s.autoCapacity = driveini::ReadInt(g_ParamFDBIniPath, "Options", "AutoCapacity_Enable", 0) != 0;
  s.autoCapToDefault = driveini::ReadInt(g_ParamIniPath, "Options", "EnableAutoCapToDeft", 0) != 0;
  if (g_bScanWithoutAutoCapacity) s.autoCapacity = s.autoCapToDefault = false;
  s.dynamicCE =
      driveini::ReadInt(g_ParamFDBIniPath, "Options", "AutoCapacity_DynamicCE_En", 0) != 0;
  bool addressLines =
      bShowBlockAddress != 0 ||
      driveini::ReadInt(kRUZeriSettingPath, "General Info", "Show_ScanBadBlkAddr", 0) != 0;
  bool smartC4 = driveini::ReadInt(kRUZeriSettingPath, "General Info", "SmartC4ReInit", 0) != 0;
  bool programToRead =
      driveini::ReadInt(kRUZeriSettingPath, "General Info", "ProgramtoRead", 0) != 0;
  s.maxBBOffset = flashscan::MaxBBOffset();
  std::memset(s.verdict, State::kUnjudged, sizeof(s.verdict));

  // 2.
  WriteReport("Start Scan Bad Block Progress ...", true);
  int step = nProgressSpan / static_cast<int>(m_nCECount * m_nDiePerCE);
  if (step < 1) step = 1;
  int progressSum = 0;
  auto advance = [&]() {
    progressSum += step;
    if (pProgress != nullptr && progressSum < nProgressSpan) {
      pProgress->SetPos(pProgress->GetPos() + step);
    }
  };
  s.startClock = platform::ProgramClock();

  // 3.-6.
  if (driveini::ReadInt(g_ParamIniPath, "Device Info", "Industrial Specification", 0) == 1) {
    WriteReport(
        Format("Set Industrial Specification, ScanBad Spec. 2 Percent. (%u)", m_nBlocksPerCE / 50),
        true);
  }
  std::string earlySpec = Text(g_ParamIniPath.c_str(), "Options", "EarlyBad_Spec");
  if (Given(earlySpec)) {
    WriteReport(Format("Set EarlyBad_Spec= %d per CE", std::atoi(earlySpec.c_str())), true);
  }
  uint32_t laterLimit = m_nErasePass < 2 ? 1 : 0;
  if (g_bScanWithoutAutoCapacity) laterLimit = 0;
  if (!s.scanForm) {
    std::string laterSpec = Text(g_ParamIniPath.c_str(), "Options", "LaterBad_Spec");
    if (Given(laterSpec)) {
      laterLimit = static_cast<uint32_t>(std::atoi(laterSpec.c_str()));
      WriteReport(Format("Set LaterBad_Spec= %d per CE", static_cast<int>(laterLimit)), true);
    }
  }
  m_nTotalBadCount = 0;
  m_nTotalLaterBadCount = 0;

  // 7.-8. The per-plane limit.
  int percent = driveini::ReadInt(g_ParamIniPath, "Options", "Scan_MaxBadPercent", 0);
  if (percent == 0) {
    std::string size = Text(g_ParamIniPath.c_str(), "Options", "SetSSDSize");
    int capacity = Given(size) ? std::atoi(size.c_str()) : GetCapacity();
    percent = SelectAutoCapacity(capacity);
    if (percent != 0) {
      WriteReport(Format("Get %uCE %d GB, Max Bad block number Percent= %d ", m_nCECount, capacity,
                         percent),
                  true);
    }
  }
  if (percent < 0) percent = 0;
  WriteReport(Format("Die Per Flash= %u;", m_nDiePerCE), true);
  WriteReport(Format("Plane Number = %u;", m_nPlaneCount), true);
  WriteReport(
      Format(s.scanForm ? "Max Block Per CE= %u;" : "Max Block Per CE= %u; ", m_nBlocksPerCE),
      true);
  WriteReport(Format("Get Max Bad block number Percent= %d ", percent), true);
  s.maxBadPerPlane = flashscan::PlaneLimit(m_nBlocksPerCE, static_cast<uint32_t>(percent),
                                           m_nDiePerCE, m_nPlaneCount, s.maxBBOffset);
  WriteReport(Format("Get Max Bad block number per Plane= %u", s.maxBadPerPlane), true);
  std::string fixed = Text(g_ParamIniPath.c_str(), "Options",
                           s.scanForm ? "MaxBad_Spec_PerPlane" : "max_badblock_perplane");
  if (!fixed.empty()) {
    int64_t value = int64_t{std::atoi(fixed.c_str())} - int64_t{s.maxBBOffset};
    s.maxBadPerPlane = value <= 0 ? 0 : static_cast<uint32_t>(value);
    WriteReport(
        Format(s.scanForm ? "Set MaxBad Spec. per plane= %u" : "Set Max Bad Block Perplane= %u",
               s.maxBadPerPlane),
        true);
  }

  // 9.
  m_BlockStatusArrays.clear();
  if (m_bKeepBlockStatus) {
    m_BlockStatusArrays.assign(m_nCECount, std::vector<uint32_t>(m_nBlocksPerCE, 0));
  }
  s.ceLoopBound = bound;
  m_strBadCountList.clear();

  uint8_t param[64] = {};
  uint8_t rdtInfo[64] = {};
  auto ceSelected = [&](uint32_t ce) {
    return m_wCEMap == 0 || (ce < 16 && (m_wCEMap >> ce & 1) != 0);
  };
  auto present = [&](uint32_t ce) {
    return !m_bPhysicalCEIndex || (m_qwCEPresentMap >> ce & 1) != 0;
  };

  if (s.scanForm) {
    // 10.-11.
    WriteReport(Format("FlashNumber=%u, MaxBad_perPlane/Die=%u", m_nCECount, s.maxBadPerPlane),
                true);
    WriteReport(Format("Get CE Map=%x", m_wCEMap), true);
    bool rdtRead = ReadRDTInfo(rdtInfo, nullptr);
    if (!rdtRead) std::memset(rdtInfo, 0, sizeof(rdtInfo));
    if (rdtRead && (rdtInfo[12] & 0x02) != 0) {
      m_wCEMap = U16(rdtInfo + 19);
      SetCEMap(0, true);
    }
    // 12.-14.
    uint16_t checksum = 0;
    bool tableRead;
    std::string forceList = Text(g_ParamFDBIniPath.c_str(), "Options", "MP_ForceBB");
    bool forced = forceList.find("0x") != std::string::npos;
    bool skipBinCheck =
        driveini::ReadInt(g_ParamIniPath, "Options", "SkipCheckRDTBinType", 0) == 1 ||
        m_nTestStation == kStationSortMP;
    if (!rdtRead || skipBinCheck) {
      tableRead = ReadBBT(param, &checksum);
    } else {
      std::string binType = Text(g_ParamFDBIniPath.c_str(), "Flash Info", "Flh_MPBinType");
      int secondLimit = driveini::ReadInt(g_ParamFDBIniPath, "Flash Info", "Flash2ndBinCELimit", 0);
      if (secondLimit >= 1 && secondLimit <= 16 &&
          static_cast<uint32_t>(secondLimit) < m_nCECount) {
        binType = Text(g_ParamFDBIniPath.c_str(), "Flash Info", "Flash2ndMPBinType");
      }
      tableRead = ReadBBT(param, &checksum);
      std::string current(reinterpret_cast<const char*>(rdtInfo + 50), 4);
      TransformPlanes(current, binType, rdtInfo, param);
      std::string expected;
      auto has = [&](const char* t) { return binType.find(t) != std::string::npos; };
      if (has(".2") || has("312") || has("362")) {
        expected = "2";
      } else if (has("311")) {
        expected = "1";
      } else if (has(".4") || has("374")) {
        expected = "4";
      } else if (has("315")) {
        expected = "5";
      } else if (has("316")) {
        expected = "6";
      } else {
        expected = binType;
      }
      std::string rdtPlane(1, static_cast<char>(rdtInfo[52]));
      if (expected != rdtPlane && (rdtInfo[27] & 3) != 1) {
        return fail("S_x28", Format("RDT Plane num fail !!(Bin:%s) (RDT:%s)", expected.c_str(),
                                    rdtPlane.c_str()));
      }
      if (forced) ForceBadBlocks(rdtInfo, param, 0x80);
    }
    // 15. The check is given the record held here, so it reads nothing again; its failure
    // block is followed by the scan's own.
    if (driveini::ReadInt(g_ParamIniPath, "Options", "ChkFirst4Blk", 0) == 1) {
      if (!CheckFirstBlocksBad(param)) {
        WriteErrorReport();
        return false;
      }
    }
    // 16.-17.
    if (driveini::ReadInt(g_ParamIniPath, "Options", "CheckBBT", 0) != 0 &&
        m_nTestStation == kStationMP && bShowBlockAddress == 0 && (rdtInfo[27] & 3) != 1 &&
        !forced) {
      bool agree =
          tableRead && rdtRead && (rdtInfo[17] & 0x10) != 0 && checksum == U16(rdtInfo + 21);
      if (!agree) {
        m_strRDTFailMark = m_bRDTFail ? m_strRDTFailMark + "*RDT Fail" : std::string("RDT Fail");
        m_bRDTFail = 1;
        return fail("F_T34", "Bad blocks map is not match!!!");
      }
    }
    if (!tableRead) return fail("F_T34", "Issue Read BBT Command Failed !!!");
    // 18.
    if (driveini::ReadInt(g_ParamIniPath, "Options", "ChkLBBIncreasing", 0) != 0 &&
        m_nTestStation == kStationMP) {
      uint32_t totals[4];
      CountBlockTotals(totals, bound, param);
      if (totals[2] > 0) return fail("F_x15", "LBB Increasing !!!");
    }

    // 19. Early bad blocks per CE, die and plane.
    CountBadBlocksPerPlane(s.counts, bound, param, 1, 0xFF);
    uint32_t physical = 0;
    for (uint32_t ce = 0; ce < bound; ++ce) {
      if (!ceSelected(ce) || !present(ce)) continue;
      physical = flashscan::PhysicalCE(ce, m_qwCEPresentMap, m_bPhysicalCEIndex != 0, physical);
      uint32_t ceTotal = 0;
      for (uint32_t die = 0; die < m_nDiePerCE; ++die) {
        const uint32_t* c = s.counts[ce][die];
        WriteReport(Format("     CENo_%u/Die_%u-> Early Bad Count: %s", physical, die,
                           PlaneCounts(c, m_nPlaneCount, ", ").c_str()),
                    true);
        uint32_t dieSum = 0;
        for (uint32_t p = 0; p < m_nPlaneCount; ++p) {
          if (c[p] > s.maxBadPerPlane) {
            s.verdict[ce] = State::kOverSpec;
            s.overSpec = true;
          }
          dieSum += c[p];
        }
        ceTotal += dieSum;
        if (pBlockInfo != nullptr) {
          std::memcpy(pBlockInfo->bytes, "SCA1", 4);
          pBlockInfo->SetU32(BlockInfoRecord::kMaxBadPerPlaneOffset, s.maxBadPerPlane);
          for (uint32_t p = 0; p < m_nPlaneCount; ++p) pBlockInfo->SetEarly(ce, die, p, c[p]);
        }
        advance();
        if (addressLines) {
          ListBadBlocksByType(list.get(), static_cast<uint8_t>(ce), static_cast<uint8_t>(die),
                              param, 1, 0xFF);
          double share = m_nBlocksPerCE ? double(dieSum) / m_nBlocksPerCE * 100 : 0.0;
          WriteReport(
              Format("               All Early Bad Block Count= %u (%f%s)", dieSum, share, "%"),
              true);
          for (uint32_t i = 0; i < kListEntries; ++i) {
            if (list[i] == 0xFFFF) continue;
            WriteReport(Format("               Early  Bad Block_%u (0x%04x)", list[i], list[i]),
                        true);
          }
        }
      }
      m_strBadCountList += Format(",%u/NA", ceTotal);
    }
    return JudgeBadBlockScan(s);
  }

  // Read-back form. 10.-11.
  WriteReport(Format("FlashNumber=%u, MaxBad_perPlane/Die=%u, Max.Later Bad=%u/CE", m_nCECount,
                     s.maxBadPerPlane, laterLimit),
              true);
  if (bShowBlockAddress && bShowDriveInfo) {
    if (!SetAPKey(true, kKeyDelayMs)) return failCalled();
    uint8_t* identify = m_pDataBufB;
    std::memset(identify, 0, 512);
    if (!m_pSataCmd->IdentifyDevice(identify)) {
      Fail("I_x06", "Issue Identify Command Fail.");
      return false;
    }
    std::string revision;
    for (int i = 46; i < 54; i += 2) {
      revision += static_cast<char>(identify[i + 1]);
      revision += static_cast<char>(identify[i]);
    }
    WriteReport("Identify_FW Version = " + revision, true);
    if (DirectInfoBlockSecondSystemInfo(0, false, 0)) {
      WriteReport(Format("Info Block_Max Bad Percent = %d%%", m_pWorkBuf2[475]), true);
    } else {
      WriteReport("Read InfoBlock failed!!", true);
    }
    uint8_t smart[512] = {};
    uint8_t entries[512] = {};
    if (ReadSecondSystemInfo(smart) && ReadSmartEntry(entries)) {
      for (int i = 0; i < 30; ++i) {
        const uint8_t* a = smart + 2 + 12 * i;
        if (Format("%02X", a[0]) == "00") continue;
        uint16_t kind = U16(entries + 16 * i + 8);
        if (kind == 0x0305 || kind == 0x0306) {
          WriteReport(Format("%s = %u", "SMART_Spare Block", U32(a + 5) * m_nCECount), true);
          break;
        }
      }
    } else {
      WriteReport("Get SMART ID fail!!", true);
    }
  }
  // 12.
  std::memset(rdtInfo, 0, sizeof(rdtInfo));
  bool rdtRead = ReadRDTInfo(rdtInfo, nullptr);
  if (!ReadBBT(param, nullptr)) return fail("F_T34", "Issue Read BBT Command Failed !!!");

  // Totals, the RDT settings and the RDT firmware.
  uint32_t totals[4];
  CountBlockTotals(totals, bound, param);
  bool laterCapped = smartC4 && totals[2] != 0;
  uint32_t laterCap = laterCapped ? (totals[2] - 1) / 5 * 5 : 0;
  WriteReport(Format("OB + OLB     Count = %u", totals[0]), true);
  WriteReport(Format("RDT      Bad Count = %u", totals[1]), true);
  WriteReport(Format("Later    Bad Count = %u", laterCapped ? laterCap : totals[2]), true);
  WriteReport(Format("All Good Blk Count = %u", totals[3]), true);
  if (rdtRead) {
    const uint8_t* r = rdtInfo;
    int loopFactor = (r[23] & 0x80) ? 2 : 1;
    WriteReport("[RDT Setting]", true);
    WriteReport(
        Format("RDT Info_RDT Loop(XLC/SLC) = %d/%d", r[57] * loopFactor, r[56] * loopFactor), true);
    WriteReport(Format("RDT Info_RDT ECC (XLC/SLC) = %d/%d", r[59], r[58]), true);
    WriteReport(Format("RDT Info_RDT Test Unit Num = %d", U16(r + 42)), true);
    WriteReport(Format("RDT Info_CE Map = %04X", U16(r + 19)), true);
    WriteReport("RDT Info_Erase Mode   = " + OnOff(!(r[23] & 0x04)), true);
    WriteReport("RDT Info_Program Mode = " + OnOff(!(r[23] & 0x08)), true);
    WriteReport("RDT Info_Read Mode    = " + OnOff(!(r[23] & 0x10)), true);
    WriteReport("RDT Info_Read Retry   = " + OnOff(r[23] & 0x40), true);
    WriteReport("RDT Info_ReTest       = " + OnOff(r[18] & 0x40), true);
    WriteReport("RDT Info_MultiPlane   = " + OnOff(r[23] & 0x20), true);
    WriteReport("RDT Info_CacheTest    = " + OnOff(r[18] & 0x80), true);
    WriteReport(std::string("RDT Info_BBSource     = ") + (r[27] ? "Other" : "Orginal"), true);
    WriteReport(Format("RDT EvenLoop_Test  = %d", r[14] & 0x0F), true);
    WriteReport(Format("RDT OddLoop_Test   = %d", r[14] >> 4), true);
    WriteReport(Format("RDT_MaxTemperature = %d", r[48]), true);
    WriteReport(Format("RDT_MinTemperature = %d", r[47]), true);
    WriteReport(Format("RDT_Temperature    = %d", r[49]), true);
    uint32_t seconds = U32(r + 60);
    WriteReport(Format("RDT_TotalTime      = %u:%02u:%02u", seconds / 3600, seconds / 60 % 60,
                       seconds % 60),
                true);
    WriteReport("RDT_FWVersion      " + std::string(reinterpret_cast<const char*>(r + 50), 4),
                true);
    if (!SetAPKey(true, kKeyDelayMs)) {
      ReplaceStepLetter(m_strErrorCode, 'J');
      return false;
    }
    uint8_t* page = m_pDataBufB;
    std::memset(page, 0, 1024);
    if (m_pSataCmd->GetSystemInfo(page, 1) == 0) {
      return fail("I_T08", "Issue GetSystemInfo Command Failed.");
    }
    std::string date(reinterpret_cast<const char*>(page + kRdtFwDateOffset), kRdtFwDateLength);
    WriteReport("RDT_FWDate         = " + date, true);
    std::string raw = "RAW = ";
    for (uint32_t i = 0; i < kRawDumpLength; ++i) {
      raw += Format(i % 16 == 0 ? "\r\n          %02X" : " %02X", page[kRawDumpOffset + i]);
    }
    WriteReport(raw, true);
  }

  // 3. The counts of the report mode.
  if (nReportMode == 0 || nReportMode == 2) {
    for (uint32_t kind = 0; kind < State::kKinds; ++kind) {
      if (!addressLines && kind != 0) break;
      CountBadBlocksPerPlane(pass.get(), bound, param, 2, KindType(kind));
      for (uint32_t ce = 0; ce < bound; ++ce) {
        for (uint32_t die = 0; die < State::kDies; ++die) {
          for (uint32_t p = 0; p < State::kPlanes; ++p)
            s.kinds[ce][die][p][kind] = pass[ce][die][p];
        }
      }
    }
  }
  if (nReportMode == 0 || nReportMode == 3) CountBadBlocksPerPlane(s.counts, bound, param, 1, 0xFF);

  // 4. The later kinds held to the cap: kind 0 alone, kinds 1-4 with one running sum.
  if (laterCapped) {
    auto trim = [&](uint32_t firstKind, uint32_t lastKind) {
      uint32_t sum = 0;
      for (uint32_t kind = firstKind; kind <= lastKind; ++kind) {
        for (uint32_t ce = 0; ce < bound; ++ce) {
          for (uint32_t die = 0; die < State::kDies; ++die) {
            for (uint32_t p = 0; p < State::kPlanes; ++p) {
              uint32_t& cell = s.kinds[ce][die][p][kind];
              cell = std::min(cell, laterCap - sum);
              sum += cell;
            }
          }
        }
      }
    };
    trim(0, 0);
    trim(1, 4);
  }

  // 5.-6. Per CE and die.
  uint32_t physical = 0;
  uint32_t programLines = 0;
  for (uint32_t ce = 0; ce < bound; ++ce) {
    if (!ceSelected(ce) || !present(ce)) continue;
    physical = flashscan::PhysicalCE(ce, m_qwCEPresentMap, m_bPhysicalCEIndex != 0, physical);
    uint32_t channel = physical / 8;
    uint32_t ceAll = 0;
    uint32_t ceLater = 0;
    for (uint32_t die = 0; die < m_nDiePerCE; ++die) {
      if (g_bScanWithoutAutoCapacity) {
        if (Given(g_strLaterBadLimit)) {
          WriteReport("Later Bad Result Bad Block limit = " + g_strLaterBadLimit, true);
          std::string limit = g_strLaterBadLimit;
          size_t mark = limit.find('%');
          if (mark != std::string::npos) {
            limit.erase(mark, 1);
            s.maxBadPerPlane = flashscan::PlaneLimit(
                m_nBlocksPerCE, static_cast<uint32_t>(std::atoi(limit.c_str())), m_nDiePerCE,
                m_nPlaneCount, s.maxBBOffset);
          } else {
            s.maxBadPerPlane = static_cast<uint32_t>(std::max(0, std::atoi(limit.c_str())));
          }
          WriteReport(Format("Later Bad Result max bad pre plane = %u", s.maxBadPerPlane), true);
        }
        g_bScanWithoutAutoCapacity = 0;
      }
      const uint32_t* early = s.counts[ce][die];
      uint32_t later[State::kPlanes] = {};
      for (uint32_t p = 0; p < State::kPlanes; ++p) later[p] = s.kinds[ce][die][p][0];
      std::string head = Format("     CENo_%u/Die_%u-> ", physical, die);
      if (nReportMode == 0) {
        WriteReport(
            head + Format("Channel:%u,EarlyBad:", channel) + PlaneCounts(early, m_nPlaneCount, ","),
            true);
        WriteReport(
            head + Format("Channel:%u,LaterBad:", channel) + PlaneCounts(later, m_nPlaneCount, ","),
            true);
        if (addressLines) {
          for (uint32_t p = 0; p < m_nPlaneCount; ++p) {
            const uint32_t* k = s.kinds[ce][die][p];
            std::string counts = Format("<Erase= %u; Program= %u; Read= %u>", k[1], k[2], k[3]);
            WriteReport(m_nPlaneCount == 1 ? "          " + counts
                                           : Format("          <Plane%u>", p) + counts,
                        true);
          }
        }
      } else if (nReportMode == 2 || nReportMode == 3) {
        const uint32_t* c = nReportMode == 2 ? later : early;
        const char* what = nReportMode == 2 ? "Later Bad Count" : "Early Bad Count";
        WriteReport(m_nPlaneCount == 1 ? head + Format("%s= %u", what, c[0])
                                       : head + what + ": " + PlaneCounts(c, m_nPlaneCount, ", "),
                    true);
      }
      for (uint32_t p = 0; p < m_nPlaneCount; ++p) {
        bool over = nReportMode == 0   ? early[p] + later[p] > s.maxBadPerPlane
                    : nReportMode == 3 ? early[p] > s.maxBadPerPlane
                                       : false;
        if (over) {
          s.verdict[ce] = State::kOverSpec;
          s.overSpec = true;
        }
        ceLater += later[p];
        ceAll += early[p] + later[p];
      }

      if (addressLines) {
        auto addressLine = [&](uint16_t block, const char* what, uint32_t kind) {
          uint32_t plane = block % m_nPlaneCount;
          std::string planeText = m_nPlaneCount == 1 ? "0" : Format("%u", plane);
          std::string line = Format("     Channel:%u,CE:%u,Die:%u,Plane:%s;", channel, physical,
                                    die, planeText.c_str());
          line += kind == 13 ? "    " : AddressGap(kind, plane, m_nPlaneCount);
          line += Format("%s Bad Block_%u (0x%04x)", what, block, block);
          return line;
        };
        ListBadBlocksByType(list.get(), static_cast<uint8_t>(ce), static_cast<uint8_t>(die), param,
                            1, 0);
        for (uint32_t i = 0; i < kListEntries; ++i) {
          if (list[i] != 0xFFFF) WriteReport(addressLine(list[i], "Early", 13), true);
        }
        uint32_t kind0Lines = 0;
        uint32_t runLines = 0;
        for (uint32_t kind = 0; kind < State::kKinds; ++kind) {
          ListBadBlocksByType(list.get(), static_cast<uint8_t>(ce), static_cast<uint8_t>(die),
                              param, 2, KindType(kind));
          for (uint32_t i = 0; i < kListEntries; ++i) {
            if (list[i] == 0xFFFF) continue;
            if (laterCapped && kind == 0 && kind0Lines++ >= laterCap) continue;
            if (laterCapped && kind >= 1 && kind <= 4 && runLines++ >= laterCap) continue;
            bool asRead = false;
            if (programToRead && (kind == 2 || kind == 7 || kind == 10)) {
              asRead = programLines++ < 10;
            }
            uint32_t plane = list[i] % m_nPlaneCount;
            WriteReport(addressLine(list[i], kind <= 4 ? "Later" : "Early", kind) +
                            KindSuffix(kind, plane, m_nPlaneCount, asRead),
                        true);
          }
        }
      }
      if (pBlockInfo != nullptr) {
        std::memcpy(pBlockInfo->bytes, "SCA2", 4);
        pBlockInfo->SetU32(BlockInfoRecord::kMaxBadPerPlaneOffset, s.maxBadPerPlane);
        for (uint32_t p = 0; p < m_nPlaneCount; ++p) {
          pBlockInfo->SetEarly(ce, die, p, early[p]);
          for (uint32_t kind = 0; kind < State::kKinds; ++kind) {
            pBlockInfo->SetKind(ce, die, p, kind, s.kinds[ce][die][p][kind]);
          }
        }
      }
      advance();
    }
    if (nReportMode != 1 && nReportMode != 3 && laterLimit != 0 && ceLater > laterLimit) {
      s.verdict[ce] = State::kOverSpec;
      s.overSpec = true;
      s.overLater = true;
    }
    m_strBadCountList += Format(",%u/%u", ceAll, ceLater);
    m_nTotalBadCount += ceAll;
    m_nTotalLaterBadCount += ceLater;
  }
  return JudgeBadBlockScan(s);
}
