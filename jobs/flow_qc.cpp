// The QC flow: a drive that has been through MP checked end to end. The first failing step ends
// the flow with the slot's status set here (no failure exit, no report copy).
#include <cstdlib>
#include <cstring>

#include "device/route_state.h"
#include "drive/ata_text.h"
#include "drive/slot_worker.h"
#include "jobs/flow_common.h"
#include "jobs/flow_qc_rdt_common.h"
#include "jobs/test_job.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "ui/control.h"

namespace {

// A text setting of up to ten characters read as a decimal number.
float BurnInAmount(const char* key) {
  std::string text = qcrdt::ParamText("Write_Read BurnIn", key, 11);
  return static_cast<float>(std::atof(text.c_str()));
}

}  // namespace

uint8_t CTestJob::DoQCFlow() {
  CSlotWorker* dev = m_pDevice;
  auto failed = [&]() -> uint8_t {
    m_strErrorCode = dev->m_strErrorCode;
    if (m_pResultCode) *m_pResultCode = m_strErrorCode;
    if (m_strErrorCode == "P_A01" || m_strErrorCode == "P_x01") {
      SetSlotStatus(4, m_strErrorCode, "");
    } else {
      SetSlotStatus(0, m_strErrorCode, dev->m_strErrorMsg);
    }
    return 0;
  };

  int64_t start = platform::ProgramClock();
  dev->WriteReport("START");
  FlowProgress(5);
  if (gbU2AMode) {
    if (!dev->GetIdentify(false, true)) return failed();
  } else if (!dev->BringUpDevice(4)) {
    return failed();
  }
  FlowProgress(10);
  bool goodMark = qcrdt::ParamInt("Options", "SkipGoodMarkCheck", 0) == 0;
  if (!dev->CheckICVer()) {
    dev->m_strErrorCode = "I_V01";
    dev->m_strErrorMsg = "IC ver error!!";
    dev->WriteErrorReport();
    return failed();
  }
  if (!dev->CheckRunningCode(2, true, true, std::string(), nullptr)) return failed();
  // The flash must already hold the MP image's code: compared, never written.
  if (!dev->VerifyFlashCode()) return failed();
  if (qcrdt::ParamInt("Options", "Skip_Check_eFuse", 0) == 0 &&
      !dev->CheckEFuse(0, true, false, false)) {
    return failed();
  }
  if (!dev->CheckFlash(4, goodMark, nullptr)) return failed();
  if (qcrdt::ParamInt("Options", "Put_Thermal_Sensor", 0) == 1 && !dev->CheckThermalSensor()) {
    return failed();
  }
  {
    // The info block draws on the serial-number store all slots share.
    FlowLockHolder lock(m_pRunLock);
    uint8_t rdtInfo[64] = {};
    if (!dev->ReadRDTInfo(rdtInfo, nullptr)) std::memset(rdtInfo, 0, sizeof(rdtInfo));
    if (!dev->WriteInfoBlock(false, false, rdtInfo, true)) return failed();
  }
  FlowProgress(15);
  if (!dev->CheckCapacity(false)) return failed();
  if (qcrdt::ParamInt("Options", "DEVSLP_Enable", 0) == 1 && !dev->CheckDEVSLP()) {
    return failed();
  }
  FlowProgress(30);
  bool media = true;
  if (qcrdt::ParamInt("Write_Read BurnIn", "Enable", 0) == 0) {
    media = dev->CopyCompareTestPIO(m_pProgressBar, 40);
  } else {
    // A count of 0 or below runs one loop, as 0 does.
    int loopSetting = qcrdt::ParamInt("Write_Read BurnIn", "Loop", 1);
    unsigned loops = loopSetting > 0 ? static_cast<unsigned>(loopSetting) : 0;
    if (qcrdt::ParamInt("Write_Read BurnIn", "SetPercent", 0) == 1) {
      media = dev->WriteReadBurnInTest(m_pProgressBar, 40, BurnInAmount("Percent"), false, loops);
    } else if (qcrdt::ParamInt("Write_Read BurnIn", "SetCapacity", 0) == 1) {
      media = dev->WriteReadBurnInTest(m_pProgressBar, 40, BurnInAmount("Capacity"), true, loops);
    }
  }
  if (!media) {
    if (dev->m_bWRCurrentStat && dev->m_bThirdCurrentStat) {
      double milliAmperes = 0.0;
      dev->GetMaxCurrent(&milliAmperes);
      dev->m_strWRCurrentStat = Format("%.2f", milliAmperes);
      dev->m_bThirdCurrentStat = 0;
    }
    return failed();
  }
  platform::Sleep(300);
  std::string size = qcrdt::ParamText("Device Info", "SSD Size", 21);
  if (platform::StartsWithNoCase(size, "BGA_NAND_uSSD") &&
      qcrdt::ParamInt("Options", "Skip_SecurityErase_QC", 0) == 0 &&
      qcrdt::ParamInt("Options", "SkipBuildFAT", 0) != 0 && !dev->SecurityEraseTest()) {
    return failed();
  }
  FlowProgress(70);
  int scanMode = qcrdt::ParamInt("Options", "Save_BadBlock_Log", 0) == 1 ? 0 : 2;
  if (!dev->ScanBadBlockAutoCapacity(0, scanMode, m_pProgressBar, 15, 0, nullptr, 0)) {
    return failed();
  }
  FlowProgress(95);
  if (!dev->GoodCardMark(2)) return failed();
  if (!dev->CheckSmartReturnStatus()) return failed();
  if (qcrdt::ParamInt("Options", "DoResetSMART", 0) != 0 && !dev->ResetSmart()) return failed();
  if (!dev->StandbyImmediate()) return failed();
  FlowPassStatus(Format("%s Process Total take(sec): %.3f sec.", "QC", FlowSeconds(start)), "Pass");
  return FlowPassEnd();
}
