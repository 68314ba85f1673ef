// The conventions of the station flows: progress, elapsed time, failure exits and the pass end.
#include "jobs/flow_common.h"

#include "device/route_state.h"
#include "drive/slot_worker.h"
#include "jobs/test_job.h"
#include "platform/clock.h"
#include "ui/control.h"

void CTestJob::FlowProgress(int pos) {
  if (m_pProgressBar) m_pProgressBar->SetPos(pos);
}

ChannelCount CountChannelRecords(const uint8_t* page512) {
  ChannelCount count;
  for (uint32_t record = 0; record < 16; ++record) {
    const uint8_t* id = page512 + record * 8;
    bool present = false;
    for (int i = 0; i < 7; ++i) present = present || id[i] != 0;
    if (present) ++(record < 8 ? count.channel0 : count.channel1);
  }
  return count;
}

double CTestJob::FlowSeconds(int64_t startClock) {
  return static_cast<double>(platform::ProgramClock() - startClock) / 1000.0;
}

uint8_t CTestJob::FlowFail(FlowExit exit) {
  m_strErrorCode = m_pDevice->m_strErrorCode;
  if (m_pResultCode) *m_pResultCode = m_strErrorCode;
  if (exit == FlowExit::kFinishFail) {
    FinishFail(0, 0, m_strErrorCode, m_pDevice->m_strErrorMsg, "");
  } else {
    SetSlotStatus(0, m_strErrorCode, m_pDevice->m_strErrorMsg);
  }
  return 0;
}

uint8_t CTestJob::FlowFailNoDevice(FlowExit exit) {
  m_strErrorCode = m_pDevice->m_strErrorCode;
  if (m_pResultCode) *m_pResultCode = m_strErrorCode;
  if (exit == FlowExit::kFinishFail) {
    FinishFail(0, 4, m_strErrorCode, "", "");
  } else {
    SetSlotStatus(4, m_strErrorCode, "");
  }
  return 0;
}

uint8_t CTestJob::FlowFailBringUp(FlowExit exit) {
  const std::string& code = m_pDevice->m_strErrorCode;
  if (code == "P_A01" || code == "P_x01") return FlowFailNoDevice(exit);
  return FlowFail(exit);
}

uint8_t CTestJob::FlowFailWith(const char* code, const std::string& message, FlowExit exit) {
  m_pDevice->m_strErrorCode = code;
  m_pDevice->m_strErrorMsg = message;
  m_pDevice->WriteErrorReport();
  return FlowFail(exit);
}

void CTestJob::FlowPassStatus(const std::string& successLine, const std::string& cellText) {
  if (!successLine.empty()) m_pDevice->WriteReport(successLine);
  SetSlotStatus(1, cellText, "");
  FlowProgress(100);
}

bool CTestJob::FlowStartOnRunningCode(uint8_t* failed) {
  CSlotWorker* dev = m_pDevice;
  dev->WriteReport("START");
  FlowProgress(5);
  if (!gbU2AMode && !dev->BringUpDevice(1)) {
    *failed = FlowFailBringUp();
    return false;
  }
  FlowProgress(10);
  if (!dev->CheckICVer()) {
    *failed = FlowFailWith("I_V01", "IC ver error!!");
    return false;
  }
  if (!dev->CheckRunningCode(3, false, true, std::string(), nullptr)) {
    // The check's own block is written; the cell names what the station needs.
    dev->m_strErrorCode = "I_B67";
    dev->m_strErrorMsg = "[ChkRC]Not Running on Flash Code now";
    *failed = FlowFail();
    return false;
  }
  return true;
}

uint8_t CTestJob::FlowPassEnd() {
  m_pDevice->WriteReport("END");
  platform::Sleep(100);
  FlowProgress(0);
  if (m_pResultCode) *m_pResultCode = "0_00";
  return 1;
}

void CTestJob::FlowLockVolume() {
  if (m_pDevice->LockVolume()) {
    m_bDriveHandleOpen = 1;
    m_pDevice->WriteReport("Drive Letter are Locked.", true);
  } else {
    m_pDevice->WriteReport("Drive Letter are Not Locked.", true);
  }
}

void CTestJob::FlowReleaseVolume() {
  if (!m_bDriveHandleOpen) return;
  if (m_pDevice->DismountAndUnlockVolume()) {
    m_bDriveHandleOpen = 0;
  } else {
    m_pDevice->WriteReport("UN Lock Drive Fail", true);
  }
}
