// The 0MB check of the RDTResult station in job mode 4: bring-up, boot code, the MP image in
// program RAM and a DRAM test. The flow sets the slot's status itself on a failure.
#include "drive/slot_worker.h"
#include "jobs/flow_qc_rdt_common.h"
#include "jobs/test_job.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "ui/control.h"

uint8_t CTestJob::DoResultQCFlow() {
  CSlotWorker* dev = m_pDevice;
  auto failed = [&](int32_t state, const std::string& message) -> uint8_t {
    m_strErrorCode = dev->m_strErrorCode;
    if (m_pResultCode) *m_pResultCode = m_strErrorCode;
    SetSlotStatus(state, m_strErrorCode, message);
    return 0;
  };

  int64_t start = platform::ProgramClock();
  dev->WriteReport("START");
  FlowProgress(5);
  // The bring-up runs on either route: this check needs the drive freshly powered in boot code.
  if (!dev->BringUpDevice(1)) {
    if (dev->m_strErrorCode == "P_A01" || dev->m_strErrorCode == "P_x01") return failed(4, "");
    return failed(0, dev->m_strErrorMsg);
  }
  FlowProgress(10);
  if (!dev->CheckRunningCode(0, false, true, std::string(), nullptr)) {
    return failed(0, dev->m_strErrorMsg);
  }
  FlowProgress(50);
  if (!dev->IspToPram(false)) return failed(0, dev->m_strErrorMsg);
  FlowProgress(60);
  if (!dev->SDRWriteReadTest(m_pProgressBar, 30, false)) return failed(0, dev->m_strErrorMsg);
  FlowProgress(95);
  FlowPassStatus(Format("0MB Check Process Total take(sec): %.3f sec.", FlowSeconds(start)),
                 "Pass");
  return FlowPassEnd();
}
