// The ScanBB flow: the drive brought up one slot at a time, the flash scanned for bad blocks
// with automatic capacity, every plane judged against a bad-block limit and the counts per CE
// shown in the slot's cell. Failures show their code in the cell; no report is copied.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

#include "device/route_state.h"
#include "drive/block_info_record.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "flash/bad_block_scan_globals.h"
#include "flash/plane_limit.h"
#include "jobs/flow_common.h"
#include "jobs/test_job.h"
#include "platform/clock.h"
#include "platform/format.h"

namespace {

constexpr uint32_t kCes = 16;
constexpr uint32_t kDies = 16;
constexpr uint32_t kPlanes = 4;
// "Pass", the downward arrow of code page 950, "-Bin2*".
const char kBin2PassText[] = "Pass\xA1\xF5-Bin2*";

bool ScanCodeTolerated(const std::string& code) { return code == "F_J27" || code == "F_J10"; }

}  // namespace

uint8_t CTestJob::DoScanBBFlow() {
  CSlotWorker* dev = m_pDevice;
  constexpr FlowExit kExit = FlowExit::kStatusOnly;
  int enableAutoCap = driveini::ReadInt(g_ParamIniPath, "Options", "EnableAutoCapToDeft", 0);
  // Only a scan code tolerated below may reach the over-limit end; none of an earlier drive.
  m_strErrorCode.clear();
  dev->WriteReport("START");
  FlowProgress(5);
  {
    // One slot at a time from the bring-up to the first running-code check.
    FlowLockHolder lock(m_pRunLock);
    if (!gbU2AMode && !dev->BringUpDevice(1)) return FlowFailBringUp(kExit);
    FlowProgress(10);
    if (!dev->CheckICVer()) return FlowFailWith("I_V01", "IC ver error!!", kExit);
    if (!dev->CheckRunningCode(3, false, true, std::string(), nullptr)) return FlowFail(kExit);
  }
  const int slotCount = driveini::ReadInt(kRUZeriSettingPath, "General Info", "SlotNumber", 8);
  if (dev->m_bRdtFwRunning) return FlowFailWith("I_B67", "Not Boot Mode or ROM Mode now!", kExit);

  FlowProgress(20);
  if (dev->m_bFlashCodeRunning) {
    FlowProgress(30);
    if (!dev->GetSystemInfo()) return FlowFail(kExit);
  } else if (dev->m_bBootCodeRunning) {
    if (!dev->IspToPram(false)) return FlowFail(kExit);
  } else if (!dev->GetSystemInfo()) {
    return FlowFail(kExit);
  }

  FlowProgress(40);
  const std::string ceMapText = driveini::ReadTrimmed(g_ParamIniPath, "Options", "CHCEMap", "", 10);
  const uint16_t settingsMap =
      ceMapText.empty() ? 0 : static_cast<uint16_t>(std::strtoul(ceMapText.c_str(), nullptr, 16));
  uint8_t rdtInfo[64] = {};
  uint16_t rdtMap = 0;
  if (dev->ReadRDTInfo(rdtInfo, nullptr)) {
    rdtMap = static_cast<uint16_t>(rdtInfo[19] | rdtInfo[20] << 8);
  }
  dev->m_wCEMap = rdtMap;
  const int dynamicCE =
      driveini::ReadInt(g_ParamFDBIniPath, "Options", "AutoCapacity_DynamicCE_En", 0);
  if (settingsMap != 0 || dynamicCE != 0) {
    if (rdtMap != 0) {
      dev->SetCEMap(0, true);
    } else {
      dev->SetCEMap(settingsMap, true);
    }
  }

  std::string sizeText = driveini::ReadTrimmed(g_ParamIniPath, "Options", "SetSSDSize", "", 20);
  if (sizeText.empty() || sizeText == "0") {
    sizeText = driveini::ReadTrimmed(kRUZeriSettingPath, "General Info", "Capacity", "", 40);
  }
  if (sizeText != "MaxSize" && sizeText != Format("%d", dev->m_PhysicalSize / 1024)) {
    enableAutoCap = 0;
  }

  std::unique_ptr<BlockInfoRecord> record(new (std::nothrow) BlockInfoRecord);
  if (!record) {
    dev->m_strErrorCode = "I_J51";
    dev->m_strErrorMsg = "Allocate Memory Failed !!!";
    return FlowFail(kExit);
  }
  record->Clear();
  if (enableAutoCap == 0) g_bScanWithoutAutoCapacity = 1;
  const bool scanned = dev->ScanBadBlockAutoCapacity(1, 0, m_pProgressBar, 50, 1, record.get(), 0);
  g_bScanWithoutAutoCapacity = 0;
  if (!scanned) {
    m_strErrorCode = dev->m_strErrorCode;
    if (m_pResultCode) *m_pResultCode = m_strErrorCode;
    bool stop = !ScanCodeTolerated(dev->m_strErrorCode);
    if (!stop) {
      int binLevel = driveini::ReadInt(g_ParamIniPath, "Options", "ShowBinLevel", 0);
      if (binLevel != 0) binLevel = driveini::ReadInt(g_ParamIniPath, "Options", "SetBin1Cap", 0);
      stop = binLevel != 0 && slotCount == 8;
    }
    if (stop) {
      WriteBlockInfoToFile(record.get(), BlockInfoRecord::kSize);
      SetSlotStatus(0, m_strErrorCode, dev->m_strErrorMsg);
      return 0;
    }
  }
  WriteBlockInfoToFile(record.get(), BlockInfoRecord::kSize);
  FlowProgress(90);

  // The limit per plane.
  const uint32_t autoSize = dev->GetAutoCapacitySize();
  const uint32_t offset = flashscan::MaxBBOffset();
  std::string targetText = driveini::ReadTrimmed(g_ParamIniPath, "Options", "SetSSDSize", "", 20);
  if (targetText.empty() || targetText == "0") targetText = Format("%d", dev->GetCapacity());
  const int target = std::atoi(targetText.c_str());
  const int size = enableAutoCap != 0 && autoSize != 0 ? static_cast<int>(autoSize) : target;
  const int percent = dev->SelectAutoCapacity(size);
  dev->WriteReport(Format("Get XCE %d GB, Max Bad block number Percent= %d ", size, percent), true);
  const uint32_t dies = dev->m_nDiePerCE;
  const uint32_t planes = dev->m_nPlaneCount;
  if (dies == 0 || planes == 0) {
    return FlowFailWith("F_J42",
                        Format("Flash geometry not supported: CE=%u, Die=%u, Plane=%u",
                               dev->m_nCECount, dies, planes),
                        kExit);
  }
  uint32_t limit = dev->m_nBlocksPerCE * static_cast<uint32_t>(percent) / 100 / dies / planes;
  limit = limit > offset ? limit - offset : 0;

  // Counts per CE; the record holds 16 dies of 4 planes per CE.
  const uint32_t dieBound = std::min(dies, kDies);
  const uint32_t planeBound = std::min(planes, kPlanes);
  bool overLimit = false;
  bool ceOver[kCes] = {};
  uint16_t obSum[kCes] = {};
  uint16_t rbSum[kCes] = {};
  uint16_t pValue[kCes] = {};
  uint16_t eTotal = 0;
  uint16_t pTotal = 0;
  uint16_t rTotal = 0;
  for (uint32_t ce = 0; ce < kCes; ++ce) {
    for (uint32_t die = 0; die < dieBound; ++die) {
      for (uint32_t plane = 0; plane < planeBound; ++plane) {
        uint32_t total = record->Early(ce, die, plane);
        for (uint32_t kind = 0; kind < 4; ++kind) total += record->Kind(ce, die, plane, kind);
        if (total > limit) overLimit = ceOver[ce] = true;
      }
      for (uint32_t plane = 0; plane < kPlanes; ++plane) {
        obSum[ce] = static_cast<uint16_t>(obSum[ce] + record->Early(ce, die, plane));
        rbSum[ce] = static_cast<uint16_t>(rbSum[ce] + record->Kind(ce, die, plane, 0));
        eTotal = static_cast<uint16_t>(eTotal + record->Kind(ce, die, plane, 1));
        pTotal = static_cast<uint16_t>(pTotal + record->Kind(ce, die, plane, 2));
        rTotal = static_cast<uint16_t>(rTotal + record->Kind(ce, die, plane, 3));
      }
    }
    for (uint32_t plane = 0; plane < kPlanes; ++plane) {
      pValue[ce] = static_cast<uint16_t>(pValue[ce] + record->Kind(ce, dieBound - 1, plane, 2));
    }
  }
  if (driveini::ReadInt(kRUZeriSettingPath, "General Info", "ProgramtoRead", 0) != 0) {
    // Up to ten program failures count as read failures.
    uint16_t moved = std::min<uint16_t>(pTotal, 10);
    pTotal = static_cast<uint16_t>(pTotal - moved);
    rTotal = static_cast<uint16_t>(rTotal + moved);
  }

  std::string summary;
  uint32_t obGrand = 0;
  uint32_t rbGrand = 0;
  for (uint32_t ce = 0; ce < kCes; ++ce) {
    bool listed = dev->m_wCEMap != 0        ? (dev->m_wCEMap >> ce & 1) != 0
                  : dev->m_bPhysicalCEIndex ? (dev->m_qwCEPresentMap >> ce & 1) != 0
                                            : true;
    if (!listed) continue;
    if (slotCount == 8) {
      if (ceOver[ce]) {
        summary += Format("%02d: %d/ %d (P: %d):X[%s]*", ce, obSum[ce], rbSum[ce], pValue[ce],
                          GetBoardFlashMapIni(static_cast<uint16_t>(ce)).c_str());
      } else {
        summary += Format("%02d: %d/ %d (P: %d)*", ce, obSum[ce], rbSum[ce], pValue[ce]);
      }
    }
    obGrand += obSum[ce];
    rbGrand += rbSum[ce];
  }
  summary += Format("OB/RB:%d/%d*", obGrand, rbGrand);
  summary += Format("P OLB+RB:%d*", pTotal);
  summary += Format("E OLB+RB:%d*", eTotal);
  summary += Format("R OLB+RB:%d*", rTotal);

  const bool downBinned =
      enableAutoCap != 0 && autoSize != 0 && static_cast<int64_t>(autoSize) < target;
  const std::string passText = downBinned           ? kBin2PassText
                               : enableAutoCap != 0 ? "Pass-Bin1*"
                                                    : "Pass*";
  std::string cell;
  if (slotCount == 8) {
    if (overLimit) {
      cell = "CE:OB/RB*" + summary;
    } else if (downBinned) {
      cell = kBin2PassText + dev->GetRDTResultBins(*record);
    } else {
      cell = passText + "CE:OB/RB*" + summary;
    }
  } else if (slotCount == 16) {
    cell = overLimit ? summary : passText + summary;
  } else {
    cell = overLimit ? summary : passText;
  }

  if (overLimit) {
    // The summary goes to the cell after the code, in red; the cell and the logs get the scan's
    // code for too many bad blocks unless the scan itself left a tolerated one.
    m_bCellMessage = 1;
    m_strCellMessage = cell;
    if (m_strErrorCode.empty()) m_strErrorCode = "F_J10";
    dev->m_strErrorCode = m_strErrorCode;
    if (m_pResultCode) *m_pResultCode = m_strErrorCode;
    SetSlotStatus(0, m_strErrorCode, dev->m_strErrorMsg);
    return 0;
  }
  FlowPassStatus(std::string(), cell);
  return FlowPassEnd();
}
