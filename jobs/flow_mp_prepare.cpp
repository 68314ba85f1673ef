// The MP flow from the running-code check to the bad-block scan: guards by firmware state, the
// preparation of a drive found in mCode, boot code or flash code, its follow-up (DDR test,
// table sort, erase) and the scan that chooses the capacity.
#include <algorithm>
#include <cstring>
#include <string>

#include "device/route_state.h"
#include "drive/block_info_record.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "drive/step_letter.h"
#include "jobs/flow_mp_state.h"
#include "jobs/test_job.h"
#include "platform/format.h"

namespace {

// RDT information: CE map (u16 at 19), mode (low two bits of 27), firmware version (51-53).
constexpr size_t kRdtCEMap = 19;
constexpr size_t kRdtMode = 27;
constexpr size_t kRdtVersion = 51;

uint16_t RdtCEMap(const uint8_t* info) {
  return static_cast<uint16_t>(info[kRdtCEMap] | info[kRdtCEMap + 1] << 8);
}

int ParamInt(const char* key, int fallback = 0) {
  return driveini::ReadInt(g_ParamIniPath, "Options", key, fallback);
}

bool SortStation(uint32_t station) { return station == 8 || station == 9; }

// The mCode version ("%c.%c" of its characters 0 and 2) against 0.6, or Do_Scan_Window_Test.
bool TimingWindowRuns(const CSlotWorker& dev) {
  if (ParamInt("Skip_Scan_Window_Test") != 0) return false;
  const std::string& v = dev.m_strMCodeVer;
  std::string version = Format("%c.%c", v.size() > 0 ? v[0] : ' ', v.size() > 2 ? v[2] : ' ');
  return version.compare("0.6") >= 0 || ParamInt("Do_Scan_Window_Test") != 0;
}

}  // namespace

bool CTestJob::MpRdtVersionCheck(MPFlowState& s) {
  m_strMpText = driveini::ReadTrimmed(g_ParamFDBIniPath, "Options", "ChkRDTver", "", 11);
  const std::string& want = m_strMpText;
  if (want.empty() || want == "0" || m_nTestStation == 8 || (s.rdtInfo[kRdtMode] & 3) == 1) {
    return true;
  }
  std::string drive = Format("%c%c%c", s.rdtInfo[kRdtVersion], s.rdtInfo[kRdtVersion + 1],
                             s.rdtInfo[kRdtVersion + 2]);
  bool match = want.size() >= 3 && want[0] == drive[0] &&
               (want[1] == 'X' || want[1] == 'x' || want[1] == drive[1]) && want[2] == drive[2];
  if (match) return true;
  return MpFailWith(s, "P_x17",
                    Format("RDT version(%s) is not equel to ini(%s)!", drive.c_str(), want.c_str()),
                    0);
}

bool CTestJob::MpEraseMPGuard(MPFlowState& s) {
  if (m_nTestStation != 4 || ParamInt("EraseMPChkBBT", 1) == 0) return true;
  return MpFailWith(s, "P_x18", "BBT exists, not recommended to Erase MP !", 0);
}

void CTestJob::MpTakeRunInfoMap(MPFlowState& s) {
  s.dev->m_wCEMap = RdtCEMap(s.rdtInfo);
  s.runInfoCEMap = s.dev->m_wCEMap;
  if (s.runInfoCEMap != 0) {
    s.runInfoValid = true;
    s.dev->WriteReport(Format("Run Info CHCE Map : %X", s.runInfoCEMap), true);
  }
}

void CTestJob::MpDynamicCEMap(MPFlowState& s) {
  if (s.uiCHCEMap == 0 && !s.dynamicCE) return;
  bool set;
  if (s.runInfoCEMap != 0 && s.runInfoValid) {
    s.dev->m_wCEMap = s.runInfoCEMap;
    set = s.dev->SetCEMap(0, true);
  } else {
    set = s.dev->SetCEMap(s.uiCHCEMap, s.runInfoValid);
  }
  // Written as a success line, as the station always did.
  if (!set) s.dev->WriteReport("Set CE bitmap fail.");
}

// The table of the sort stations: the drive's table rebuilt from its 3rd table and written back.
bool CTestJob::MpSortStationTable(MPFlowState& s) {
  CSlotWorker* dev = s.dev;
  int skipSort = ParamInt("SkipSortBBT");
  uint8_t oldParam[64] = {};
  uint8_t newParam[64] = {};
  auto done = [&](bool ok) {
    dev->FreeBlockStatusMap();
    return ok;
  };
  if (!dev->ReadBBT(newParam, nullptr)) return done(MpFail(s, 1));
  // The lengths come from the drive's record: computed wide and never past the table read.
  uint64_t fill = uint64_t{static_cast<uint16_t>(newParam[46] | newParam[47] << 8)} * 512;
  uint32_t area;
  std::memcpy(&area, newParam + 36, 4);
  uint64_t cleared = uint64_t{newParam[43]} * newParam[44] * newParam[45] * area;
  uint8_t* table = dev->m_pBlockStatusMap.get();
  uint64_t have = dev->m_nBlockStatusMapSize;
  if (table == nullptr || fill > have || cleared > fill) {
    return done(MpFailWith(s, "F_T32", "BBT table size is over the buffer !!!", 1));
  }
  std::memset(table, 0xFF, static_cast<size_t>(fill));
  std::memset(table, 0x00, static_cast<size_t>(cleared));
  uint32_t rawSize = 0;
  s.thirdBbtRead = dev->Read3rdBBT(table, newParam, nullptr, &rawSize);
  if (skipSort == 0) {
    if (s.thirdBbtRead) {
      uint16_t checksum = 0xFFFF;
      bool written = dev->WriteBBT(table, oldParam, newParam, &checksum, 1);
      dev->m_pRaw3rdBbt.reset();
      dev->m_nRaw3rdBbtSize = 0;
      if (!written) return done(MpFail(s, 1));
    } else {
      dev->WriteReport("Check Thrid Party BBT fail!", true);
      return done(MpFailWith(s, "F_x50", "Check Thrid Party BBT fail!", 1));
    }
  }
  return done(true);
}

bool CTestJob::MpEraseFlash(MPFlowState& s, int span) {
  CSlotWorker* dev = s.dev;
  if (dev->m_bUniqueIDKindA || dev->m_bUniqueIDKindB) {
    if (!dev->ReadUniqueIDTable()) dev->WriteReport("Read UID fail", true);
  }
  if (!dev->EraseAllBlock(static_cast<uint8_t>(s.eraseType), true, m_pProgressBar, span,
                          s.polling)) {
    return MpFail(s, 1);
  }
  return true;
}

bool CTestJob::MpRestartToBoot(MPFlowState& s, bool forceAfterPowerCycle) {
  CSlotWorker* dev = s.dev;
  if (!gbU2AMode) {
    if (!dev->DevSlpControl(true, false, m_bDevSlp != 0)) {
      ReplaceStepLetter(dev->m_strErrorCode, 'I');
      return MpFail(s, 1);
    }
    if (!forceAfterPowerCycle) return true;
  }
  if (!dev->ForceToBootCode()) return MpFail(s, 1);
  return true;
}

// Stages 7 and 8: the running-code check (TestInFinity comes back here) and the guards.
bool CTestJob::MpRunningCodeAndGuards(MPFlowState& s) {
  CSlotWorker* dev = s.dev;
  if (!dev->CheckRunningCode(3, false, true, std::string())) return MpFail(s, 1);
  if (driveini::ReadInt(g_ParamFDBIniPath, "Options", "Reinit_FlhID", 0) != 0 &&
      !dev->m_bBootCodeRunning) {
    dev->ForceToBootCode();
    if (!dev->CheckRunningCode(3, false, true, std::string())) return MpFail(s, 1);
  }

  if (dev->m_bFlashCodeRunning) {
    FlowLockVolume();
    s.rdtFwSeen = s.romRdt = dev->m_bRdtFwRunning != 0;
    dev->WriteReport(s.romRdt ? "ROM mode - RDTFW, Should output RDT result" : "ROM mode", true);
    if (m_nTestStation == 4) {
      if (s.rdtFwSeen && !MpEraseMPGuard(s)) return false;
      s.rdtFwSeen = s.romRdt = false;
    }
  } else if (dev->m_bBootCodeRunning) {
    dev->WriteReport("Boot mode", true);
    if (!dev->CheckFlashID()) {
      return MpFailWith(s, "I_V02", "Controller version is not correct!!", 0);
    }
  }
  if (s.keepDeviceInfo && !dev->m_bFlashCodeRunning) {
    return MpFailWith(s, "S_T20", "Keep_Device_Info must running on Normal Code.", 1);
  }
  if (s.romRdt) {
    bool save = ParamInt("save_RDT_log") == 1;
    if (!dev->ReadRDTLog(save, 0, m_pProgressBar, 0, false, true, nullptr, nullptr, false)) {
      return MpFail(s, 1);
    }
  }
  return true;
}

// Stage 9: preparation in mCode, in boot code, in flash code (each against the flags as they
// stand when it is reached), then the flash configuration check.
bool CTestJob::MpPrepareByFirmwareState(MPFlowState& s) {
  CSlotWorker* dev = s.dev;
  auto readRunInfo = [&]() {
    if (!dev->ReadRDTInfo(s.rdtInfo, nullptr)) {
      std::memset(s.rdtInfo, 0, sizeof s.rdtInfo);
      dev->m_wCEMap = 0;
      return true;
    }
    if (!MpRdtVersionCheck(s) || !MpEraseMPGuard(s)) return false;
    MpTakeRunInfoMap(s);
    return true;
  };

  if (dev->m_bMCodeRunning) {
    if (SortStation(m_nTestStation) && !MpSortStationTable(s)) return false;
    s.eraseType = GetEraseType();
    if (s.eraseType == 9) s.preFormatOption = false;
    if (s.eraseType != 1 && s.eraseType != 17) dev->m_nScanMode = 0;
    if (!readRunInfo()) return false;
    MpDynamicCEMap(s);
    if (s.eraseType != 1 && !MpEraseFlash(s, 10)) return false;
  }

  if (dev->m_bBootCodeRunning) {
    if (!dev->IspToPram(false)) return MpFail(s, 1);
    if (!readRunInfo()) return false;
    if (TimingWindowRuns(*dev)) {
      if (s.uiCHCEMap != 0) {
        if (s.runInfoCEMap != 0 && s.runInfoValid) {
          dev->m_wCEMap = s.runInfoCEMap;
          dev->SetCEMap(0, true);
        } else {
          dev->SetCEMap(s.uiCHCEMap, s.runInfoValid);
        }
      }
      if (!dev->ScanWindow()) return MpFail(s, 1);
      if (!MpRestartToBoot(s, false)) return false;
      if (!dev->CheckRunningCode(0, false, true, std::string())) return MpFail(s, 1);
      if (!dev->IspToPram(false)) return MpFail(s, 1);
    }
    if (ParamInt("Skip_Check_eFuse") == 0 && !dev->CheckEFuse(0, false, false, false)) {
      return MpFail(s, 1);
    }
    s.bootPrepared = true;
    s.preFormatOption = false;
  }

  if (dev->m_bFlashCodeRunning && !dev->m_bRdtFwRunning) {
    if (dev->ReadRDTInfo(s.rdtInfo, nullptr)) {
      if (!MpRdtVersionCheck(s)) return false;
      if (ParamInt("ChangePlaneEnable") != 0) {
        uint32_t plane = static_cast<uint32_t>(s.rdtInfo[52] - '0');
        if (dev->GetSecondBinType(plane)) {
          std::memcpy(dev->m_abRdtInfoCopy, s.rdtInfo, sizeof s.rdtInfo);
          dev->CopyBadBlockTable();
        }
      }
      if (!MpEraseMPGuard(s)) return false;
    } else {
      // A record without its mark is no RDT information; nothing of it is used.
      std::memset(s.rdtInfo, 0, sizeof s.rdtInfo);
    }
  }

  if (!dev->CheckFlash(1, false, s.rdtInfo)) return MpFail(s, 1);
  if (dev->m_bFlashCodeRunning && !dev->m_bRdtFwRunning) {
    s.runInfoValid = false;
    uint16_t map = RdtCEMap(s.rdtInfo);
    if (map != 0) {
      dev->m_wCEMap = map;
      s.runInfoCEMap = map;
      s.runInfoValid = true;
    }
    dev->WriteReport(Format("Run info CE map=%x", map), true);
  }
  FlowProgress(10);
  return true;
}

// Stage 10: what the preparation began is finished: DDR test, table sort and erase, and for a
// drive found in flash code its RDT results, the return to boot code and the same preparation.
bool CTestJob::MpFollowUp(MPFlowState& s) {
  CSlotWorker* dev = s.dev;
  auto refreshRunInfo = [&]() {
    s.runInfoValid = false;
    if (dev->m_wCEMap != 0) {
      dev->m_wCEMap = RdtCEMap(s.rdtInfo);
      s.runInfoCEMap = dev->m_wCEMap;
      s.runInfoValid = true;
      dev->WriteReport(Format("Run Info CHCE Map : %X", s.runInfoCEMap), true);
    }
  };

  if (s.bootPrepared) {
    if (ParamInt("Skip_SDR_WriteRead_Test") == 0 &&
        !dev->SDRWriteReadTest(m_pProgressBar, 10, false)) {
      return MpFail(s, 1);
    }
    if (SortStation(m_nTestStation) && !MpSortStationTable(s)) return false;
    s.eraseType = GetEraseType();
    MpDynamicCEMap(s);
    if (s.eraseType != 1 && !MpEraseFlash(s, 2)) return false;
  }

  if (!dev->m_bFlashCodeRunning) {
    MpDynamicCEMap(s);
    return true;
  }

  if (!dev->m_bRdtFwRunning && !dev->ReadSecondSystemInfoPage()) return MpFail(s, 1);
  if (s.romRdt) {
    bool save = ParamInt("save_RDT_log") == 1;
    bool dramOnly = ParamInt("only_do_DRAM") == 1;
    s.blockInfo->Clear();
    if (!dev->ReadRDTLog(save, 0, m_pProgressBar, 5, dramOnly, false, s.rdtInfo, s.blockInfo.get(),
                         true)) {
      WriteBlockInfoToFile(s.blockInfo.get(), BlockInfoRecord::kSize);
      if (m_bCellMessage) {
        m_strCellMessage += "*RDT Fail";
      } else {
        m_bCellMessage = 1;
        m_strCellMessage = "RDT Fail";
      }
      return MpFail(s, 1);
    }
    WriteBlockInfoToFile(s.blockInfo.get(), BlockInfoRecord::kSize);
    s.mark3 = true;
    refreshRunInfo();
    if (!MpRdtVersionCheck(s)) return false;
    if (ParamInt("ChangePlaneEnable") != 0) {
      uint32_t plane = static_cast<uint32_t>(s.rdtInfo[52] - '0');
      if (dev->GetSecondBinType(plane)) {
        std::string iniPath;
        dev->GetIniFilePath(&iniPath, false);
        DebugPrint("IniFilePath=%s", iniPath.c_str());
        if (!dev->ForceToBootCode()) return MpFail(s, 1);
        if (!dev->CheckRunningCode(0, false, true, std::string())) return MpFail(s, 1);
        std::string type;
        dev->GetPlaneMpBinType(plane, &type);
        DebugPrint("MPBinType=%s", type.c_str());
        if (!dev->IspMPBinCode(type)) return MpFail(s, 1);
        std::memcpy(dev->m_abRdtInfoCopy, s.rdtInfo, sizeof s.rdtInfo);
        dev->CopyBadBlockTable();
      }
    }
  } else if (ParamInt("Skip_Check_SelfBurnIn_Log") == 1) {
    s.mark3 = true;
  }

  if (!dev->ForceToBootCode()) return MpFail(s, 1);
  if (!dev->CheckRunningCode(0, false, true, std::string())) return MpFail(s, 1);
  if (!dev->CheckFlashID()) {
    return MpFailWith(s, "I_V02", "Controller version is not correct!!", 0);
  }
  if (!dev->IspToPram(false)) return MpFail(s, 1);
  if (s.romRdt || s.rdtFwSeen) {
    dev->ReadRDTInfo(s.rdtInfo, nullptr);
    refreshRunInfo();
  }
  MpDynamicCEMap(s);
  if (TimingWindowRuns(*dev)) {
    if (!dev->ScanWindow()) return MpFail(s, 1);
    if (!MpRestartToBoot(s, true)) return false;
    if (!dev->CheckRunningCode(0, false, true, std::string())) return MpFail(s, 1);
    if (!dev->IspToPram(false)) return MpFail(s, 1);
  }
  if (ParamInt("Skip_Check_eFuse") == 0 && !dev->CheckEFuse(0, false, false, false)) {
    return MpFail(s, 1);
  }
  if (!dev->SDRWriteReadTest(m_pProgressBar, 10, false)) return MpFail(s, 1);
  if (SortStation(m_nTestStation) && !MpSortStationTable(s)) return false;
  s.eraseType = GetEraseType();
  if (s.eraseType == 9) s.preFormatOption = false;
  if (s.eraseType != 1 && s.eraseType != 17) dev->m_nScanMode = 0;
  MpDynamicCEMap(s);
  if (s.eraseType != 1 && !MpEraseFlash(s, 10)) return false;
  return true;
}

// A scan that found no capacity bin while bin levels are set ends without the bad-block counts in
// the cell (they are kept for the later stages); true when it was such a scan.
bool CTestJob::MpFailOutOfBins(MPFlowState& s) {
  const std::string& code = s.dev->m_strErrorCode;
  if ((code != "F_J27" && code != "F_J10") || s.scanSlotNumber != 8 ||
      ParamInt("ShowBinLevel") == 0 || ParamInt("SetBin1Cap") == 0) {
    return false;
  }
  std::string counts;
  counts.swap(s.countText);
  MpFail(s, 1);
  s.countText.swap(counts);
  return true;
}

// Stage 11: the bad-block scan and the capacity it allows.
bool CTestJob::MpBadBlockScan(MPFlowState& s) {
  CSlotWorker* dev = s.dev;
  FlowProgress(45);
  if (ParamInt("SkipMPScan") != 0) return true;
  s.scanSlotNumber = driveini::ReadInt(kRUZeriSettingPath, "General Info", "SlotNumber", 8);
  if (s.scanSlotNumber == 8 || s.scanSlotNumber == 16) {
    uint8_t info[64] = {};
    if (dev->ReadRDTInfo(info, nullptr)) {
      s.countText = dev->WriteBadBlockCounts(s.scanSlotNumber == 8 ? 12 : 4, false, nullptr, info);
    }
  }
  s.blockInfo->Clear();
  bool scanned = dev->ScanBadBlockAutoCapacity(1, 0, m_pProgressBar, 10, 0, s.blockInfo.get(), 0);
  WriteBlockInfoToFile(s.blockInfo.get(), BlockInfoRecord::kSize);
  if (scanned) return true;
  if (MpFailOutOfBins(s)) return false;
  const std::string& code = dev->m_strErrorCode;
  if (code == "F_x15" && ParamInt("ChkLBBIncreasing") == 2) {
    dev->EraseAllBlock(1, true, m_pProgressBar, 10, s.polling);
  }
  return MpFail(s, 1);
}
