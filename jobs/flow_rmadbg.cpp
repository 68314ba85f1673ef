// The RMADBG flow: a returned drive's SMART data and info block read through its debug pages
// into the report and the slot's cell; the flash is left as it is.
#include <cstring>

#include "drive/slot_worker.h"
#include "jobs/test_job.h"
#include "platform/clock.h"
#include "platform/format.h"

uint8_t CTestJob::DoRMADBGFlow() {
  CSlotWorker* dev = m_pDevice;
  uint8_t page[512] = {};
  const int64_t start = platform::ProgramClock();
  uint8_t failed = 0;
  if (!FlowStartOnRunningCode(&failed)) return failed;
  FlowProgress(20);
  if (dev->m_bFlashCodeRunning) {
    if (!dev->ForceToBootCode()) return FlowFail();
    if (!dev->CheckRunningCode(0, false, true, std::string(), nullptr)) return FlowFail();
  }
  if (dev->m_bBootCodeRunning && !dev->CheckFlashID()) {
    return FlowFailWith("I_V02", "Controller version is not correct!!");
  }
  if (!dev->IspToPram(false)) return FlowFail();

  // Debug page 0: the SMART data; page 1: info block 0.
  FlowProgress(40);
  dev->WriteReport("SMART Information", true);
  std::memset(page, 0, sizeof page);
  if (!dev->ReadDebugInfo(page, 1, 0)) return FlowFail();
  const std::string smart = dev->WriteSmartIDs(page);

  FlowProgress(70);
  dev->WriteReport("Info Block Information", true);
  std::memset(page, 0, sizeof page);
  if (!dev->ReadDebugInfo(page, 1, 1)) return FlowFail();
  dev->WriteInfoBlockReport(page);

  FlowProgress(90);
  FlowPassStatus(Format("Read RMA DBG Info Total take(sec): %.3f sec.", FlowSeconds(start)),
                 "Pass*" + smart);
  return FlowPassEnd();
}
