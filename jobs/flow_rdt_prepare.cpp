// The RDT flow: the drive made ready for the burn-in its RDT firmware runs by itself. This file
// holds the flow's skeleton, its failure exit and stage 1 (serial number, settings checks,
// bring-up, code check and the chip-enable layout).
#include <cstring>

#include "device/route_state.h"
#include "drive/slot_worker.h"
#include "jobs/flow_common.h"
#include "jobs/flow_qc_rdt_common.h"
#include "jobs/flow_rdt_state.h"
#include "jobs/test_job.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "ui/control.h"

uint8_t CTestJob::DoRDTFlow() {
  RdtFlowState state;
  state.record = std::make_unique<BlockInfoRecord>();
  state.record->Clear();
  m_pDevice->m_bRdtInfoState4 = 0;
  if (!RdtPreparationStage(state)) return 0;
  if (!RdtCodeStateStage(state)) return 0;
  return RdtStartStage(state) ? 1 : 0;
}

bool CTestJob::RdtExit(uint8_t showSerial, int32_t state) {
  m_strErrorCode = m_pDevice->m_strErrorCode;
  if (m_pResultCode) *m_pResultCode = m_strErrorCode;
  FinishFail(showSerial, state, m_strErrorCode, m_pDevice->m_strErrorMsg, "");
  return false;
}

void CTestJob::SetOwnFailure(const char* code, const std::string& message) {
  m_pDevice->m_strErrorCode = code;
  m_strErrorCode = code;
  m_pDevice->m_strErrorMsg = message;
  m_pDevice->WriteErrorReport();
}

bool CTestJob::RdtPreparationStage(RdtFlowState& s) {
  CSlotWorker* dev = m_pDevice;
  s.usePolling = qcrdt::ParamInt("Options", "use_polling", 0) == 1;
  s.start = platform::ProgramClock();
  dev->WriteReport("START");
  {
    // Only the serial number is handed out here, under the lock all slots share.
    FlowLockHolder lock(m_pRunLock);
    if (!dev->WriteInfoBlock(true, false, nullptr, false)) return RdtExit(0, 0);
  }
  dev->WriteSettingsReport();
  int skipBinClass = qcrdt::ParamInt("Options", "SkipCheckINIBinClass", 0);
  if (!dev->CheckBinTypeTable(true)) {
    dev->m_strErrorCode = "S_x30";
    m_strErrorCode = "S_x30";
    if (skipBinClass != 0) {
      dev->WriteReport("INI class & Bintype Fail !!", true);
    } else {
      SetOwnFailure("S_x30", "INI class & Bintype Fail !!");
      return RdtExit(0, 0);
    }
  }
  s.rdtImage = qcrdt::StationInt("General Info", "RDTUseMPBin", 0) != 1;
  std::string map = qcrdt::ParamText("Options", "CHCEMap", 10);
  if (!map.empty()) {
    s.uiCEMap = qcrdt::ParseHexMap(map);
    dev->WriteReport(Format("UI CHCE Map : %X", s.uiCEMap), true);
  }
  if (m_pProgressBar) m_pProgressBar->SetPos(5);
  if (!gbU2AMode && !dev->BringUpDevice(1)) {
    m_strErrorCode = dev->m_strErrorCode;
    bool noDevice = m_strErrorCode == "P_A01" || m_strErrorCode == "P_x01";
    return RdtExit(0, noDevice ? 4 : 0);
  }
  if (!dev->CheckICVer()) {
    SetOwnFailure("I_V01", "IC ver error!!");
    return RdtExit(0, 0);
  }
  if (!dev->CheckRunningCode(3, false, true, std::string(), nullptr)) return RdtExit(0, 0);
  if (dev->m_bFlashCodeRunning) {
    FlowLockVolume();
    dev->WriteReport("ROM mode", true);
  } else if (dev->m_bBootCodeRunning) {
    dev->WriteReport("Boot mode", true);
    if (!dev->CheckFlashID()) {
      SetOwnFailure("I_V02", "Controller version is not correct!!");
      return RdtExit(0, 0);
    }
  }
  if (m_pProgressBar) m_pProgressBar->SetPos(10);
  uint8_t page[512] = {};
  if (dev->ReadInfoPage512(page)) {
    ChannelCount count = CountChannelRecords(page);
    dev->m_nCECount = count.Total();
    if (qcrdt::StationInt("General Info", "ChkCHCE", 1) == 1 && count.Unsupported()) {
      SetOwnFailure("S_x19", "Not Support one CH!");
      return RdtExit(0, 0);
    }
  }
  return true;
}
