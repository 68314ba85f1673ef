// The drive's own RDT run after its RDT image was programmed into flash: what the last run left
// is replaced by a run in progress (start mark only) and, once its seconds have passed on the
// program clock, by what a drive configured with those RdtSeconds holds.
#include "platform/clock.h"
#include "sim/controller.h"

namespace sim {

namespace {

constexpr int64_t kDefaultRdtSeconds = 60;

}  // namespace

void Controller::AdvanceOwnRdtRun() {
  int64_t seconds = m_config.rdtSeconds >= 0 ? m_config.rdtSeconds : kDefaultRdtSeconds;
  int64_t now = platform::ProgramClock();
  // Newly programmed RDT code: the flash code state says RDT and the code is not the one the
  // last run started for.
  if (m_flashCode == FirmwareState::kRdtFirmware && !m_ispFlashCode.empty() &&
      m_ispFlashCode != m_ownRdtCode) {
    m_ownRdtCode = m_ispFlashCode;
    m_rdt = RdtLogs();
    m_rdt.SetMarks(kRdtStartMark);
    m_ownRdtRunning = true;
    m_ownRdtEnd = now + seconds * 1000;
  }
  if (m_ownRdtRunning && now >= m_ownRdtEnd) {
    DriveConfig ended = m_config;
    ended.rdtSeconds = seconds;
    ended.rdtMarks = -1;
    m_rdt = RdtLogs(ended, m_flash);
    m_ownRdtRunning = false;
  }
}

}  // namespace sim
