// The MP flow from the info block to the end: info block and pre-format, the firmware written
// to flash, the post-production tests, the capacity verdict, the firmware BIN checks and the
// pass text.
#include <cstdlib>
#include <cstring>
#include <string>

#include "device/root_device.h"
#include "device/route_state.h"
#include "drive/block_info_record.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "drive/step_letter.h"
#include "jobs/flow_mp_state.h"
#include "jobs/test_job.h"
#include "platform/clock.h"
#include "platform/format.h"

namespace {

int ParamInt(const char* key, int fallback = 0) {
  return driveini::ReadInt(g_ParamIniPath, "Options", key, fallback);
}
int RuzeriInt(const char* key, int fallback) {
  return driveini::ReadInt(kRUZeriSettingPath, "General Info", key, fallback);
}
int BurnInInt(const char* key, int fallback) {
  return driveini::ReadInt(g_ParamIniPath, "Write_Read BurnIn", key, fallback);
}

// The size factor of SSDSizePercent: false when none is set. A set text is a factor even when
// it reads as 0 ("0.0", "abc").
bool SizePercent(double* factor) {
  std::string text =
      driveini::ReadText(kRUZeriSettingPath, "General Info", "SSDSizePercent", "", 21);
  if (text.empty() || text == "0") return false;
  *factor = std::atof(text.c_str());
  return true;
}

// An identify text field one word at a time, high byte first; a "*" goes before each word that
// starts at one of the cut offsets.
std::string IdentifyText(const uint8_t* id, int from, int to, std::initializer_list<int> cuts) {
  std::string text;
  for (int b = from; b < to; b += 2) {
    for (int cut : cuts) {
      if (b == cut) text += '*';
    }
    text += static_cast<char>(id[b + 1]);
    text += static_cast<char>(id[b]);
  }
  return driveini::Trim(text);
}

}  // namespace

// Stage 12: info block under the run lock, then the pre-format.
bool CTestJob::MpInfoBlockAndPreFormat(MPFlowState& s) {
  CSlotWorker* dev = s.dev;
  if (m_pRunLock) m_pRunLock->Enter();
  if (!dev->WriteInfoBlock(false, s.keepDeviceInfo, s.rdtInfo, true)) {
    // The whole exit runs before the lock is left.
    MpFail(s, 1);
    if (m_pRunLock) m_pRunLock->Leave();
    return false;
  }
  if (m_pRunLock) m_pRunLock->Leave();
  if (!dev->PreFormat(true, m_pProgressBar, 10, s.preFormatOption, s.polling, 0)) {
    if (dev->m_bPreFormat == 12) {
      // The drive asks for a fresh scan; the pre-format's failure stays the one reported.
      // The record keeps the first scan's counts where the rescan stops early.
      std::string code = dev->m_strErrorCode, message = dev->m_strErrorMsg;
      dev->ScanBadBlockAutoCapacity(1, 0, m_pProgressBar, 10, 0, s.blockInfo.get(), 0);
      WriteBlockInfoToFile(s.blockInfo.get(), BlockInfoRecord::kSize);
      dev->m_strErrorCode = code;
      dev->m_strErrorMsg = message;
    }
    return MpFail(s, 1);
  }
  return true;
}

// Stage 13: the firmware into flash, the restart on it and the capacity check.
bool CTestJob::MpFirmwareToFlash(MPFlowState& s) {
  CSlotWorker* dev = s.dev;
  s.shortRun = RuzeriInt("Short", 0) == 1;
  if (!dev->IspToFlash(false, s.shortRun, std::string())) return MpFail(s, 1);
  if (s.shortRun) return true;
  if (driveini::ReadInt(g_ParamIniPath, "RD Debug", "TestInFinity", 0) != 0) {
    if (!dev->JumpToBoot(5000)) {
      dev->WriteErrorReport();
      return MpFail(s, 1);
    }
    platform::Sleep(1000);
  } else if (!gbU2AMode) {
    if (!dev->DevSlpControl(true, false, m_bDevSlp != 0)) {
      ReplaceStepLetter(dev->m_strErrorCode, 'I');
      return MpFail(s, 1);
    }
  }
  if (!dev->PollDeviceStatus(20)) return MpFail(s, 1);
  if (!dev->CheckCapacity(false)) return MpFail(s, 1);
  FlowProgress(85);
  return true;
}

// Stage 14: the post-production tests, each switched in param.ini.
bool CTestJob::MpPostProductionTests(MPFlowState& s) {
  CSlotWorker* dev = s.dev;
  if (ParamInt("Put_Thermal_Sensor") == 1 && !dev->CheckThermalSensor()) return MpFail(s, 1);
  if (ParamInt("DEVSLP_Enable") == 1 && !dev->CheckDEVSLP()) return MpFail(s, 1);

  auto mediaFailed = [&](bool readCurrent) {
    if (readCurrent && dev->m_bWRCurrentStat && dev->m_bThirdCurrentStat) {
      double mA = 0;
      dev->GetMaxCurrent(&mA);
      dev->m_strWRCurrentStat = Format("%.2f", mA);
      dev->m_bThirdCurrentStat = 0;
    }
    return MpFail(s, 1);
  };
  if (BurnInInt("Enable", 0) == 0) {
    if (ParamInt("SkipCopyCompare") == 0 && !dev->CopyCompareTestDMA(m_pProgressBar, 5)) {
      return mediaFailed(true);
    }
  } else {
    // A count of 0 or below runs one loop, as 0 does.
    int loopSetting = BurnInInt("Loop", 1);
    unsigned loops = loopSetting > 0 ? static_cast<unsigned>(loopSetting) : 0;
    if (BurnInInt("SetPercent", 0) == 1) {
      float percent = static_cast<float>(std::atof(
          driveini::ReadText(g_ParamIniPath, "Write_Read BurnIn", "Percent", "", 11).c_str()));
      if (!dev->WriteReadBurnInTest(m_pProgressBar, 5, percent, false, loops)) {
        return mediaFailed(true);
      }
    } else if (BurnInInt("SetCapacity", 0) == 1) {
      float gb = static_cast<float>(std::atof(
          driveini::ReadText(g_ParamIniPath, "Write_Read BurnIn", "Capacity", "", 11).c_str()));
      if (!dev->WriteReadBurnInTest(m_pProgressBar, 5, gb, true, loops)) {
        return mediaFailed(!gbU2AMode);
      }
    }
  }
  FlowProgress(90);

  if (ParamInt("SkipMPScan") == 0) {
    if (s.scanSlotNumber == 8 || s.scanSlotNumber == 16) {
      uint8_t info[64] = {};
      if (dev->ReadRDTInfo(info, nullptr)) {
        s.countText =
            dev->WriteBadBlockCounts(s.scanSlotNumber == 8 ? 12 : 4, false, nullptr, info);
      }
    }
    // Not cleared: a rescan that stops early leaves the first scan's counts in the record.
    bool scanned = dev->ScanBadBlockAutoCapacity(0, 0, m_pProgressBar, 5, 0, s.blockInfo.get(), 0);
    WriteBlockInfoToFile(s.blockInfo.get(), BlockInfoRecord::kSize);
    if (!scanned) {
      if (MpFailOutOfBins(s)) return false;
      return MpFail(s, 1);
    }
  }

  if (ParamInt("Cut_eFuse") == 1) {
    bool uart = ParamInt("Cut_UART") != 0;
    bool jtag = ParamInt("Cut_JTAG") != 0;
    if (!dev->CutEFuse(uart, jtag, false)) return MpFail(s, 1);
    if (!gbU2AMode && !dev->DevSlpControl(true, false, m_bDevSlp != 0)) {
      ReplaceStepLetter(dev->m_strErrorCode, 'I');
      return MpFail(s, 1);
    }
    platform::Sleep(300);
    if (!dev->PollDeviceStatus(5)) return MpFail(s, 1);
    if (!dev->CheckEFuse(1, false, uart, jtag)) return MpFail(s, 1);
  }
  if (!dev->GoodCardMark(s.mark3 ? 3 : 1)) return MpFail(s, 1);
  if (!dev->CheckSmartReturnStatus()) return MpFail(s, 1);
  if (ParamInt("AfterMpDoResetSMART") != 0 && !dev->ResetSmart()) return MpFail(s, 1);
  return true;
}

// Stage 15: the capacity against the settings, the identity texts and the standby.
bool CTestJob::MpCapacityAndIdentity(MPFlowState& s) {
  CSlotWorker* dev = s.dev;
  uint8_t geometry[40] = {};
  uint64_t diskBytes = 0;
  std::string path = RootDevicePathOfPort(m_nPort);
  if (!path.empty() && GetDriveGeometryEx(path.c_str(), geometry) != 0) {
    std::memcpy(&diskBytes, geometry + 24, 8);
  }
  m_strMpText = driveini::ReadTrimmed(g_ParamIniPath, "Options", "SetSSDSize", "", 21);
  uint64_t capacity = dev->m_LogicalSize_Sectors >> 11;
  if (capacity == 0) capacity = diskBytes / 1024 / 1024;
  s.capacityMB = static_cast<uint32_t>(capacity);
  const int cap = static_cast<int>(s.capacityMB);

  int maxCap = ParamInt("MaxCapacity");
  int minCap = ParamInt("MinCapacity");
  double percent = 0;
  bool scaled = SizePercent(&percent);
  if (maxCap > 0 && maxCap >= minCap) {
    if (scaled) {
      maxCap = static_cast<int>(maxCap * percent);
      minCap = static_cast<int>(minCap * percent);
    }
    if (cap > maxCap || cap < minCap) {
      return MpFailWith(
          s, "M_T54",
          Format("Capacity is not match!!(size:%d, max:%d, min%d)", cap, maxCap, minCap), 1);
    }
  }
  if (driveini::ReadInt(g_ParamFDBIniPath, "Options", "AutoCapacity_Enable", 0) == 0 &&
      ParamInt("EnableAutoCapToDeft") == 0) {
    std::string size = driveini::ReadText(g_ParamIniPath, "Options", "SetSSDSize", "", 21);
    if (size == "0" || size.empty()) {
      size = driveini::ReadText(kRUZeriSettingPath, "General Info", "Capacity", "", 41);
    }
    if (!size.empty() && size != "default" && size != "MaxSize") {
      int64_t gb = std::atoi(size.c_str());
      // The IDEMA sector count of the size.
      int64_t expected = (97696368 + 1953504 * (gb - 50)) >> 11;
      if (scaled) expected = static_cast<int64_t>(static_cast<double>(expected) * percent);
      if (cap != expected) {
        return MpFailWith(
            s, "M_T54",
            Format("Capacity is not match!!(size:%d, Cap:%d)", cap, static_cast<int>(expected)), 1);
      }
    }
  }

  uint8_t id[512] = {};
  if (!dev->GetICFWName(id, gbU2AMode != 0)) return MpFail(s, 1);
  s.identitySlotNumber = RuzeriInt("SlotNumber", 8);
  if (s.identitySlotNumber == 8) {
    s.modelText = IdentifyText(id, 54, 94, {64, 74, 84});
  } else {
    s.modelText = IdentifyText(id, 54, 74, {64});
  }
  s.serialText = IdentifyText(id, 20, 40, {30});
  if (!dev->StandbyImmediate()) return MpFail(s, 1);
  return true;
}

// Stage 16 after the loop: the pre-test time and the firmware BIN checks.
bool CTestJob::MpFirmwareBinChecks(MPFlowState& s) {
  CSlotWorker* dev = s.dev;
  dev->WriteReport(Format("MP PreTest Process Total take(sec): %.3f sec.",
                          static_cast<double>(platform::ProgramClock() - s.startClock) / 1000.0));
  int skipHeader = ParamInt("SkipCheckFWBinHeader");
  if (!dev->GetSystemInfo()) return true;
  // The count the system information just refreshed (a dynamic CE map's), which the firmware
  // download chose by.
  const uint32_t ceCount = dev->m_nCECount;
  // System information: firmware version at 348-351 (byte-swapped words), date at 352-360.
  const uint8_t* page = dev->m_pDataBufB;
  std::string version = {static_cast<char>(page[349]), static_cast<char>(page[348]),
                         static_cast<char>(page[351]), static_cast<char>(page[350])};
  // The date ends at its first zero byte, so the texts after it stay in the pass text.
  const char* date = reinterpret_cast<const char*>(page + 352);
  s.fwDateText = "FW Date: " + std::string(date, strnlen(date, 9));

  std::string binType =
      driveini::ReadText(g_ParamFDBIniPath, "Flash Info", "Flh_MPBinType", "", 256);
  int limit = driveini::ReadInt(g_ParamFDBIniPath, "Flash Info", "Flash2ndBinCELimit", 0);
  if (limit >= 1 && limit <= 16 && ceCount > static_cast<uint32_t>(limit)) {
    binType = driveini::ReadText(g_ParamFDBIniPath, "Flash Info", "Flash2ndMPBinType", "", 256);
  }
  binType = driveini::Trim(binType);
  m_strMpText = binType;
  if (version.find(binType) == std::string::npos) {
    std::string message = Format("Bin file fail!! FW do not equal to ini(%s)", binType.c_str());
    if (skipHeader != 0) {
      dev->m_strErrorCode = "S_x30";
      dev->WriteReport(message, true);
    } else {
      return MpFailWith(s, "S_x30", message, 0);
    }
  }
  if (ceCount == 1) {
    if (binType.find("311") != std::string::npos || binType.find("315") != std::string::npos) {
      return MpFailWith(s, "S_x31", "1CE do not support 1P mode!", 0);
    }
    if (binType.find("7312") != std::string::npos && dev->m_bTwoPlane) {
      return MpFailWith(s, "S_x31", "B0KB 1CE do not support 2P mode!", 0);
    }
  }
  return true;
}

// Stage 17: the pass text, the erase after EraseMP, the pass state and the end.
uint8_t CTestJob::MpFinish(MPFlowState& s) {
  CSlotWorker* dev = s.dev;
  if (s.shortRun) {
    s.resultText = "Pass*Short*Enabled";
  } else {
    bool autoCap = driveini::ReadInt(g_ParamFDBIniPath, "Options", "AutoCapacity_Enable", 0) != 0 ||
                   ParamInt("EnableAutoCapToDeft") != 0;
    int autoSize = static_cast<int>(dev->GetAutoCapacitySize());
    std::string setText = driveini::ReadTrimmed(g_ParamIniPath, "Options", "SetSSDSize", "", 21);
    int setSize =
        !setText.empty() && setText != "0" ? std::atoi(setText.c_str()) : dev->GetCapacity();
    int size = autoCap && autoSize != 0 ? autoSize : setSize;
    const int c = static_cast<int>(s.capacityMB);
    std::string capacityPart;
    if (c > 1024) {
      capacityPart = s.identitySlotNumber < 24 ? Format("%d MB*%d(%d) GB", c, c / 1024, size)
                                               : Format("%d(%d) GB", c / 1024, size);
    } else {
      capacityPart = Format("%d(%d) MB", c, size);
    }
    // A drive sized below its set size by the bad blocks passes with the bin-level mark, kept
    // as the two bytes of the captions' code page.
    std::string pass = "Pass";
    if (autoCap && autoSize != 0 && autoSize < setSize) {
      pass = "Pass\xA1\xF5";
      if (ParamInt("EnableAutoCapToDeft") != 0) s.binLevelPass = true;
    }
    bool modelEndsWithMark = !s.modelText.empty() && s.modelText.back() == '*';
    s.resultText = pass + Format(modelEndsWithMark ? "*%s*%s%s" : "*%s*%s*%s", capacityPart.c_str(),
                                 s.modelText.c_str(), s.serialText.c_str());
    s.resultText += "*" + s.countText + "*" + s.fwDateText;
    if (!dev->ScanSummary.empty() && s.scanSlotNumber == 8) s.resultText += " *" + dev->ScanSummary;
  }

  if (ParamInt("DoEraseAfterEraseMP") == 1 && m_nTestStation == 4) {
    if (!dev->CheckRunningCode(3, false, true, std::string())) return MpFail(s, 0);
    if (!dev->m_bBootCodeRunning && !dev->ForceToBootCode()) return MpFail(s, 0);
    if (!dev->IspToPram(false)) return MpFail(s, 0);
    s.eraseType = GetEraseType();
    if (!dev->EraseAllBlock(static_cast<uint8_t>(s.eraseType), true, m_pProgressBar, 70,
                            s.polling)) {
      return MpFail(s, 0);
    }
    if (!dev->CheckRunningCode(0, false, true, std::string())) return MpFail(s, 0);
    dev->WriteReport("Do Erase All After EraseMP Done!");
    SetSlotStatus(1, "Erase Pass", "");
  } else {
    int state = 1;
    if ((m_nTestStation == 9 || m_nTestStation == 8) && !s.thirdBbtRead) {
      state = 9;
    } else if (s.binLevelPass) {
      state = 7;
    }
    SetSlotStatus(state, s.resultText, "");
    if (m_bDriveHandleOpen) {
      if (dev->DismountAndUnlockVolume()) {
        m_bDriveHandleOpen = 0;
      } else {
        dev->WriteReport("UN Lock Drive Fail", true);
      }
    }
  }
  FlowProgress(100);
  return FlowPassEnd();
}
