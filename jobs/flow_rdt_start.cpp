// Stage 3 of the RDT flow: with the image running in program RAM, the DRAM test, the flash scan
// or first-blocks check, the pre-format with the RDT parameters, the RDT image into flash and the
// capacity, firmware-version and single-CE checks, then the pass cell.
#include <cstring>

#include "drive/slot_worker.h"
#include "jobs/flow_qc_rdt_common.h"
#include "jobs/flow_rdt_state.h"
#include "jobs/test_job.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "ui/control.h"

namespace {

constexpr uint32_t kSortRDT = 9;

// A configured capacity that asks for a check: not empty, not "default", not "MaxSize".
bool IsCapacityValue(const std::string& text) {
  return !text.empty() && text != "default" && text != "MaxSize";
}

}  // namespace

bool CTestJob::RdtStartStage(RdtFlowState& s) {
  CSlotWorker* dev = m_pDevice;
  if (!dev->CheckRunningCode(1, false, true, std::string(), nullptr)) return RdtExit(0, 0);
  FlowProgress(35);
  if (!dev->SDRWriteReadTest(m_pProgressBar, 15, false)) return RdtExit(0, 0);

  uint16_t map = s.runInfoCEMap != 0 ? s.runInfoCEMap : s.uiCEMap;
  if (qcrdt::ParamInt("Options", "SkipRDTScan", 1) == 0) {
    if (map != 0) dev->SetCEMap(map, false);
    bool scanned = dev->ScanBadBlockAutoCapacity(1, 0, m_pProgressBar, 15, 0, s.record.get(), 0);
    WriteBlockInfoToFile(s.record.get(), BlockInfoRecord::kSize);
    if (!scanned) return RdtExit(0, 0);
  } else if (qcrdt::ParamInt("Options", "ChkFirst4Blk", 0) == 1) {
    if (map != 0) dev->SetCEMap(map, false);
    bool good = dev->CheckFirstBlocksBad(nullptr);
    if (!good) RdtExit(0, 0);
    dev->m_pBlockStatusMap.reset();
    dev->m_nBlockStatusMapSize = 0;
    if (!good) return false;
  }

  dev->GetSystemInfo();
  if (!dev->PreFormat(false, m_pProgressBar, 5, s.preFormatOption, s.usePolling, map)) {
    return RdtExit(0, 0);
  }
  s.shortRun = qcrdt::StationInt("General Info", "Short", 0) == 1;
  if (!dev->IspToFlash(true, s.shortRun, std::string())) return RdtExit(0, 0);

  if (qcrdt::FdbInt("Options", "AutoCapacity_Enable", 0) == 0) {
    std::string capacity = qcrdt::StationText("General Info", "Capacity", 40);
    if (IsCapacityValue(capacity)) {
      uint32_t wanted = qcrdt::LeadingNumber(capacity);
      uint32_t perCE =
          qcrdt::LeadingNumber(qcrdt::FdbText("Flash Info", "Flh_SingleCE_Capacity", 40));
      uint32_t maximum = (dev->m_nCECount * perCE) >> 10;
      if (wanted > maximum) {
        SetOwnFailure("M_T54", Format("Capacity is not match!!(size:%d, max:%d)",
                                      static_cast<int>(wanted), static_cast<int>(maximum)));
        return RdtExit(0, 0);
      }
    }
  }
  FlowProgress(95);
  dev->WriteReport(Format("RDT PreTest OK, Total take(sec): %.3f sec.", FlowSeconds(s.start)));

  // System information bytes 348-351: the firmware version as two byte-swapped words;
  // 352-360: the firmware date.
  int skipFwHeader = qcrdt::ParamInt("Options", "SkipCheckFWBinHeader", 0);
  if (dev->GetSystemInfo()) {
    const uint8_t* info = dev->m_pDataBufB;
    s.fwVersion = Format("%c%c%c%c", info[349], info[348], info[351], info[350]);
    s.fwDate = "FW Date: " + std::string(reinterpret_cast<const char*>(info + 352), 9);
    s.binType = qcrdt::FdbText("Flash Info", "Flh_RDTBinType", 255);
    int ceLimit = qcrdt::FdbInt("Flash Info", "Flash2ndBinCELimit", 0);
    if (ceLimit >= 1 && ceLimit <= 16 && dev->m_nCECount > static_cast<uint32_t>(ceLimit)) {
      s.binType = qcrdt::FdbText("Flash Info", "Flash2ndRDTBinType", 255);
    }
    if (s.binType == "8311") s.binType = "311";
    if (s.fwVersion.find(s.binType) == std::string::npos) {
      dev->m_strErrorCode = "S_x30";
      m_strErrorCode = "S_x30";
      if (skipFwHeader != 0) {
        dev->WriteReport(Format("Bin file fail, FW do not equal to ini(%s)", s.fwVersion.c_str()),
                         true);
      } else {
        SetOwnFailure("S_x30",
                      Format("Bin file fail!! FW do not equal to ini(%s)", s.fwVersion.c_str()));
        return RdtExit(0, 0);
      }
    }
    if (dev->m_nCECount == 1) {
      if (s.binType.find("311") != std::string::npos ||
          s.binType.find("315") != std::string::npos) {
        SetOwnFailure("S_x31", "1CE do not support 1P mode!");
        return RdtExit(0, 0);
      }
      if (s.binType.find("7312") != std::string::npos && dev->m_bFlashFamily6) {
        SetOwnFailure("S_x31", "B0KB 1CE do not support 2P mode!");
        return RdtExit(0, 0);
      }
    }
  }

  if (s.shortRun) {
    SetSlotStatus(1, "Pass*Short*Enabled", "");
  } else {
    bool unsorted = m_nTestStation == kSortRDT && !s.thirdTableFound;
    SetSlotStatus(unsorted ? 9 : 1, Format("Pass*%s", s.fwDate.c_str()), "");
  }
  FlowProgress(100);
  if (m_bDriveHandleOpen) {
    if (dev->DismountAndUnlockVolume()) {
      m_bDriveHandleOpen = 0;
    } else {
      dev->WriteReport("UN Lock Drive Fail", true);
    }
  }
  FlowPassEnd();
  return true;
}
