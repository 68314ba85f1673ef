// The firmware-upgrade-only flow: bring-up (physical-drive mode only), running-code check and
// the MP image sent with DOWNLOAD MICROCODE; ends at the first failing step.
#include "device/route_state.h"
#include "drive/slot_worker.h"
#include "jobs/test_job.h"
#include "platform/clock.h"
#include "platform/format.h"

uint8_t CTestJob::DoISPOnly() {
  CSlotWorker* dev = m_pDevice;
  constexpr FlowExit kExit = FlowExit::kStatusOnly;
  int64_t start = platform::ProgramClock();
  dev->WriteReport("START");
  FlowProgress(5);
  if (!gbU2AMode && !dev->BringUpDevice(1)) return FlowFailBringUp(kExit);
  FlowProgress(50);
  // Any of its steps may find the drive gone: each failure takes the bring-up's exit.
  if (!dev->CheckRunningCode(2, false, true, std::string(), nullptr)) return FlowFailBringUp(kExit);
  FlowProgress(60);
  if (!dev->IspMpBinByDownloadMicrocode()) return FlowFailBringUp(kExit);
  FlowProgress(90);
  FlowPassStatus(Format("Upgrade  Firmware Total take(sec): %.3f sec.", FlowSeconds(start)),
                 "Pass");
  return FlowPassEnd();
}
