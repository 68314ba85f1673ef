// The UpdateFW flow: the firmware of a finished drive replaced without a new scan or info block.
// The drive is taken to its boot code, the MP code loaded into program RAM, the flash checked,
// the info code refreshed, the old code erased and the new run code written to flash.
#include "drive/slot_worker.h"
#include "jobs/flow_common.h"
#include "jobs/test_job.h"
#include "platform/clock.h"
#include "platform/format.h"

uint8_t CTestJob::DoUpdateFWFlow() {
  CSlotWorker* dev = m_pDevice;
  const int64_t start = platform::ProgramClock();
  uint8_t failed = 0;
  if (!FlowStartOnRunningCode(&failed)) return failed;
  if (dev->m_bBootCodeRunning && !dev->CheckFlashID()) {
    return FlowFailWith("I_V02", "Controller version is not correct!!");
  }
  if (dev->m_bRdtFwRunning) {
    // A drive still in its burn-in is refused without a code.
    dev->m_strErrorCode.clear();
    return FlowFail();
  }

  FlowProgress(20);
  if (dev->m_bFlashCodeRunning) {
    FlowLockVolume();
    if (!dev->ForceToBootCode()) return FlowFail();
    if (!dev->CheckRunningCode(0, false, true, std::string(), nullptr)) return FlowFail();
    if (!dev->CheckFlashID()) return FlowFailWith("I_V02", "Controller version is not correct!!");
  }
  if (!dev->IspToPram(false)) return FlowFail();

  FlowProgress(40);
  dev->WriteReport("Check Card info", true);
  if (!dev->GetCardInfomation(false, false, true, false)) return FlowFail();
  {
    // One info-code write at a time over all slots; a failure leaves the lock after its exit.
    FlowLockHolder lock(m_pRunLock);
    dev->WriteReport("Check Info Block", true);
    if (!dev->UpdateInfoCode()) return FlowFail();
  }
  dev->WriteReport("Do Erase ISP Code", true);
  if (!dev->EraseIspCode()) return FlowFail();

  FlowProgress(70);
  dev->WriteReport("Do Write Run Code", true);
  if (!dev->IspToFlash(false, true, std::string())) return FlowFail();

  FlowProgress(90);
  FlowPassStatus(Format("Upgrade  Firmware Total take(sec): %.3f sec.", FlowSeconds(start)),
                 "Pass");
  FlowReleaseVolume();
  return FlowPassEnd();
}
