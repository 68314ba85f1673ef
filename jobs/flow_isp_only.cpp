// The firmware-upgrade-only flow: bring-up (physical-drive mode only), running-code check and
// the MP image sent with DOWNLOAD MICROCODE; ends at the first failing step.
#include "device/route_state.h"
#include "drive/slot_worker.h"
#include "jobs/test_job.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "ui/control.h"

uint8_t CTestJob::DoISPOnly() {
  CSlotWorker* dev = m_pDevice;
  auto progress = [this](int pos) {
    if (m_pProgressBar) m_pProgressBar->SetPos(pos);
  };
  auto failed = [&]() -> uint8_t {
    m_strErrorCode = dev->m_strErrorCode;
    if (m_pResultCode) *m_pResultCode = m_strErrorCode;
    bool noDevice = m_strErrorCode == "P_A01" || m_strErrorCode == "P_x01";
    if (noDevice) {
      SetSlotStatus(4, m_strErrorCode, "");
    } else {
      SetSlotStatus(0, m_strErrorCode, dev->m_strErrorMsg);
    }
    return 0;
  };

  int64_t start = platform::ProgramClock();
  dev->WriteReport("START");
  progress(5);
  if (!gbU2AMode && !dev->BringUpDevice(1)) return failed();
  progress(50);
  if (!dev->CheckRunningCode(2, false, true, std::string(), nullptr)) return failed();
  progress(60);
  if (!dev->IspMpBinByDownloadMicrocode()) return failed();
  progress(90);
  int64_t end = platform::ProgramClock();
  dev->WriteReport(Format("Upgrade  Firmware Total take(sec): %.3f sec.",
                          static_cast<double>(end - start) / 1000.0));
  SetSlotStatus(1, "Pass", "");
  progress(100);
  dev->WriteReport("END");
  platform::Sleep(100);
  progress(0);
  if (m_pResultCode) *m_pResultCode = "0_00";
  return 1;
}
