// The RDT result report of the RDTResult station (job mode 10): what the drive's RDT firmware
// logged is read and judged and its bad-block picture shown; a drive with normal firmware gets a
// read-out of its bad-block table instead.
#include <cstring>
#include <memory>

#include "device/route_state.h"
#include "drive/block_info_record.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "jobs/flow_common.h"
#include "jobs/flow_qc_rdt_common.h"
#include "jobs/test_job.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "ui/control.h"

namespace {

// The read-out's result value and the code and message the station shows for it.
struct RdtResultText {
  uint32_t value;
  const char* code;
  const char* message;
};
constexpr RdtResultText kRdtResults[] = {
    {0x11, "I_T52", "RDT_RESULT_FLH_TEST_TIME_OUT"}, {0x12, "I_T53", "RDT_RESULT_FLH_TEST_BB_OVER"},
    {0x15, "I_T54", "RDT_RESULT_SYS_BlK_ERROR"},     {0x13, "I_T55", "RDT_RESULT_FLH_ID_ERROR"},
    {0x14, "I_T55", "RDT_RESULT_FLH_ID_MISS_ERROR"},
};

std::string BadBlockPrefix(bool all) { return all ? "CE:AllB/OB/RB*" : "CE:OB/RB*"; }

}  // namespace

bool CTestJob::ReportCopyExit(const std::string& reportPath) {
  CopyReportToLogFolder(reportPath, m_nTestStation, 1);
  m_strErrorCode = m_pDevice->m_strErrorCode;
  if (m_pResultCode) *m_pResultCode = m_strErrorCode;
  if (m_strErrorCode == "P_A01" || m_strErrorCode == "P_x01") {
    SetSlotStatus(4, m_strErrorCode, "");
  } else {
    SetSlotStatus(0, m_strErrorCode, m_pDevice->m_strErrorMsg);
  }
  return false;
}

uint8_t CTestJob::DoRDTResultReport() {
  CSlotWorker* dev = m_pDevice;
  auto ownFailure = [&](const char* code, const std::string& message) {
    dev->m_strErrorCode = code;
    dev->m_strErrorMsg = message;
    dev->WriteErrorReport();
  };

  int64_t start = platform::ProgramClock();
  dev->WriteReport("START");
  // The writer's own path, so the copy is always the report that was written.
  const std::string reportPath = dev->ReportPath();
  FlowProgress(5);
  if (!gbU2AMode && !dev->BringUpDevice(1)) return ReportCopyExit(reportPath);
  FlowProgress(10);
  if (!dev->CheckICVer()) {
    ownFailure("I_V01", "IC ver error!!");
    return ReportCopyExit(reportPath);
  }
  if (!dev->CheckRunningCode(3, false, true, std::string(), nullptr)) {
    return ReportCopyExit(reportPath);
  }
  const int slots = qcrdt::StationInt("General Info", "SlotNumber", 8);
  const bool smallPanel = slots == 8 || slots == 16;
  if (!dev->m_bFlashCodeRunning || (!smallPanel && !dev->m_bRdtFwRunning)) {
    ownFailure("I_B67", "[ChkRC]Not Running on Flash Code now");
    return ReportCopyExit(reportPath);
  }
  if (!dev->CheckFlash(1, false, nullptr)) {
    m_strErrorCode = dev->m_strErrorCode;
    if (m_pResultCode) *m_pResultCode = m_strErrorCode;
    FinishFail(0, 0, m_strErrorCode, dev->m_strErrorMsg, "");
    return false;
  }
  const bool allCounts = qcrdt::StationInt("General Info", "ShowAllBBCount", 0) == 1;
  uint8_t rdtInfo[64] = {};
  auto record = std::make_unique<BlockInfoRecord>();
  record->Clear();

  if (dev->m_bRdtFwRunning) {
    bool saveLog = qcrdt::ParamInt("Options", "save_RDT_log", 0) == 1;
    bool onlyDram = qcrdt::ParamInt("Options", "only_do_DRAM", 0) == 1;
    bool passed = dev->ReadRDTLog(saveLog, 1, m_pProgressBar, 70, onlyDram, false, rdtInfo,
                                  record.get(), false);
    WriteBlockInfoToFile(record.get(), BlockInfoRecord::kSize);
    if (!passed) {
      for (const RdtResultText& r : kRdtResults) {
        if (dev->m_nRDTResultCode == r.value) ownFailure(r.code, r.message);
      }
      CopyReportToLogFolder(reportPath, m_nTestStation, 1);
      m_strErrorCode = dev->m_strErrorCode;
      if (m_pResultCode) *m_pResultCode = m_strErrorCode;
      if (smallPanel && m_strErrorCode == "F_T31") {
        int binLevel = qcrdt::ParamInt("Options", "ShowBinLevel", 0);
        if (binLevel != 0) binLevel = qcrdt::ParamInt("Options", "SetBin1Cap", 0);
        if (!(slots == 8 && binLevel != 0)) {
          m_bCellMessage = 0;
          m_strCellMessage.clear();
          std::string picture = slots == 8
                                    ? BadBlockPrefix(allCounts) +
                                          dev->WriteBadBlockCounts(11, true, record.get(), rdtInfo)
                                    : dev->WriteBadBlockCounts(10, true, record.get(), rdtInfo);
          m_strCellMessage = picture;
          m_bCellMessage = 1;
        }
      }
      SetSlotStatus(0, m_strErrorCode, dev->m_strErrorMsg);
      return false;
    }

    if (qcrdt::ParamInt("Options", "BBTtoSortBBT", 0) != 0) {
      auto sortFailed = [&]() {
        m_strErrorCode = dev->m_strErrorCode;
        if (m_pResultCode) *m_pResultCode = m_strErrorCode;
        FinishFail(1, 0, m_strErrorCode, dev->m_strErrorMsg, "");
        return false;
      };
      if (!dev->ForceToBootCode()) return sortFailed();
      if (!dev->CheckRunningCode(0, false, true, std::string(), nullptr)) return sortFailed();
      if (!dev->IspToPram(false)) return sortFailed();
      uint8_t header[64] = {};
      std::memset(rdtInfo, 0, sizeof(rdtInfo));
      uint16_t infoChecksum = 0;
      bool infoRead = dev->ReadRDTInfo(rdtInfo, &infoChecksum);
      uint16_t uiMap = qcrdt::ParseHexMap(qcrdt::ParamText("Options", "CHCEMap", 10));
      uint16_t rdtMap = infoRead ? static_cast<uint16_t>(rdtInfo[19] | rdtInfo[20] << 8) : 0;
      dev->m_wCEMap = rdtMap;
      uint16_t infoWord = static_cast<uint16_t>(rdtInfo[12] | rdtInfo[13] << 8);
      if (uiMap != 0 || qcrdt::FdbInt("Options", "AutoCapacity_DynamicCE_En", 0) != 0 ||
          (infoWord & 0x2) != 0) {
        if (rdtMap != 0) {
          dev->m_wCEMap = rdtMap;
          dev->SetCEMap(0, true);
        } else {
          dev->SetCEMap(uiMap, true);
        }
      }
      uint16_t tableChecksum = 0;
      if (!dev->ReadBBT(header, &tableChecksum)) return sortFailed();
      uint32_t ceCount = dev->m_bPhysicalCEIndex ? 64 : dev->m_nCECount;
      std::string listPath = GetProgramFolder() + "\\Configuration\\BBT\\BBT.txt";
      {
        // One list file for every slot: each drive writes its whole list alone.
        FlowLockHolder lock(m_pRunLock);
        dev->SaveBadBlockFile(listPath, ceCount, header, rdtInfo);
      }
      dev->Write3rdBBT(header);
      dev->m_pBlockStatusMap.reset();
      dev->m_nBlockStatusMapSize = 0;
    }

    FlowProgress(95);
    std::string floor = qcrdt::StationText("General Info", "Capacity", 40);
    if (!floor.empty() && floor != "default" && floor != "MaxSize") {
      uint64_t floorMB = static_cast<uint64_t>(qcrdt::LeadingNumber(floor)) * 1024;
      if (dev->m_PhysicalSize < floorMB) {
        ownFailure("F_x01", Format("Flash Physical Size is small than %s", floor.c_str()));
        return ReportCopyExit(reportPath);
      }
    }
    std::string passText = "Pass";
    if (slots == 8) {
      if (qcrdt::FdbInt("Options", "RDTResult_4PBin1Percent", 0) != 0 && dev->m_nPlaneCount == 4) {
        passText = "Pass*" + dev->GetRDTResultBins(*record);
      } else {
        passText = "Pass*" + BadBlockPrefix(allCounts) +
                   dev->WriteBadBlockCounts(11, true, record.get(), rdtInfo);
      }
    } else if (slots == 16) {
      passText = "Pass*" + dev->WriteBadBlockCounts(10, true, record.get(), rdtInfo);
    }
    SetSlotStatus(1, passText, "");
    dev->WriteReport(Format("Read RDT Log, Total take(sec): %.3f sec.", FlowSeconds(start)));
  } else {
    if (!dev->GetSystemInfo()) {
      dev->m_strErrorCode = qcrdt::ReplaceStepLetter(dev->m_strErrorCode, 'S');
      dev->WriteErrorReport();
      m_strErrorCode = dev->m_strErrorCode;
      if (m_pResultCode) *m_pResultCode = m_strErrorCode;
      SetSlotStatus(0, m_strErrorCode, dev->m_strErrorMsg);
      return false;
    }
    uint8_t header[64] = {};
    dev->ReadRDTInfo(rdtInfo, nullptr);
    dev->ReadBBT(header, nullptr);
    std::string passText = "ROM";
    if (slots == 8) {
      passText = "Pass*CE:OB+OLB/RB*" + dev->WriteBadBlockCounts(11, false, nullptr, rdtInfo);
    } else if (slots == 16) {
      passText = "Pass*" + dev->WriteBadBlockCounts(10, false, nullptr, rdtInfo);
    }
    dev->m_pBlockStatusMap.reset();
    dev->m_nBlockStatusMapSize = 0;
    SetSlotStatus(7, passText, "");
    FlowProgress(95);
    dev->WriteReport(Format("Read BBT Info, Total take(sec): %.3f sec.", FlowSeconds(start)));
  }
  FlowProgress(100);
  dev->WriteReport("END");
  CopyReportToLogFolder(reportPath, m_nTestStation, 0);
  platform::Sleep(100);
  FlowProgress(0);
  if (m_pResultCode) *m_pResultCode = "0_00";
  return 1;
}
