// The EraseAll flow: the drive taken to its boot code, the MP code into program RAM, every block
// of the flash erased and the running code checked once more.
#include <cstdlib>
#include <cstring>

#include "device/route_state.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "jobs/flow_common.h"
#include "jobs/test_job.h"
#include "platform/clock.h"
#include "platform/format.h"

uint8_t CTestJob::DoEraseAllFlow() {
  CSlotWorker* dev = m_pDevice;
  const bool usePolling = driveini::ReadInt(g_ParamIniPath, "Options", "use_polling", 0) == 1;
  const int64_t start = platform::ProgramClock();
  dev->WriteReport("START");
  FlowProgress(5);
  if (!gbU2AMode && !dev->BringUpDevice(1)) return FlowFailBringUp();

  FlowProgress(15);
  if (!dev->CheckICVer()) return FlowFailWith("I_V01", "IC ver error!!");
  if (!dev->CheckRunningCode(3, false, true, std::string(), nullptr)) return FlowFail();

  if (dev->m_bFlashCodeRunning) {
    if (dev->DeleteDriveLayout()) {
      m_bDriveHandleOpen = 1;
      dev->WriteReport("Delete Disk.", true);
    }
    FlowLockVolume();
    dev->WriteReport("ROM mode", true);
  } else if (dev->m_bBootCodeRunning) {
    dev->WriteReport("Boot mode", true);
  }
  if (dev->m_bFlashCodeRunning) {
    if (!dev->ForceToBootCode()) return FlowFail();
  } else if (dev->m_bMCodeRunning) {
    if (!dev->ForceToBootCode()) {
      dev->WriteErrorReport();
      return FlowFail();
    }
  }
  if (!dev->CheckRunningCode(0, false, true, std::string(), nullptr)) return FlowFail();
  if (!dev->CheckFlashID()) return FlowFailWith("I_V02", "Controller version is not correct!!");

  uint8_t page[512] = {};
  if (dev->ReadInfoPage512(page)) {
    ChannelCount count = CountChannelRecords(page);
    dev->m_nCECount = count.Total();
    if (driveini::ReadInt(kRUZeriSettingPath, "General Info", "ChkCHCE", 1) == 1 &&
        count.Unsupported()) {
      return FlowFailWith("S_x19", "Not Support one CH!");
    }
  }

  if (!dev->IspToPram(false)) return FlowFail();
  FlowProgress(20);
  const uint8_t eraseType = static_cast<uint8_t>(GetEraseType());
  if (driveini::ReadInt(g_ParamIniPath, "Options", "SkipCEMapAtEraseAll", 0) == 0) {
    std::string ceMap = driveini::ReadTrimmed(g_ParamIniPath, "Options", "CHCEMap", "", 10);
    unsigned long value = ceMap.empty() ? 0 : std::strtoul(ceMap.c_str(), nullptr, 16);
    if (value != 0) dev->SetCEMap(static_cast<uint16_t>(value), false);
  }
  if (!dev->EraseAllBlock(eraseType, true, m_pProgressBar, 70, usePolling)) return FlowFail();

  if (!gbU2AMode && !dev->PowerResetCard(true)) {
    for (char& c : dev->m_strErrorCode) {
      if (c == 'x') c = 'I';
    }
    return FlowFail();
  }
  if (!dev->CheckRunningCode(0, false, true, std::string(), nullptr)) return FlowFail();

  FlowProgress(90);
  FlowPassStatus(Format("Erase Progress OK, Total take(sec): %.3f sec.", FlowSeconds(start)),
                 "Pass");
  FlowReleaseVolume();
  return FlowPassEnd();
}
