// Erasing every block of the flash (or another whole-flash job of the same vendor command, such
// as building the bad-block table), within a time limit that grows with the flash.
//
// EraseAllBlock command (0x26): LBA low 1 when polling, LBA mid 0x20, LBA high = erase type.
// Polling: the drive answers at once and ends with card state 0x50, the result byte (0 done)
// in LBA low (card-state byte 7 on the U2A route, byte 12 otherwise).
#include <algorithm>
#include <string>

#include "device/route_state.h"
#include "device/sata_cmd.h"
#include "drive/slot_worker.h"
#include "drive/step_letter.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "ui/control.h"

namespace {

constexpr int kAttempts = 5;
constexpr uint32_t kKeyDelayMs = 300;
constexpr uint32_t kPollingIntervalMs = 1000;
constexpr uint32_t kWaitIntervalMs = 300;
constexpr uint8_t kStateReady = 0x50;
constexpr uint8_t kStateFailed = 0x51;
constexpr int kProgressStep = 5;
constexpr uint32_t kEraseAllStation = 0;
constexpr uint32_t kEraseAllStationLimit = 3200;

bool BuildsTable(uint8_t type) { return (type & 0x10) != 0; }

std::string SuccessLine(uint8_t type, double seconds) {
  const char* form = BuildsTable(type) ? "Build Bad Block Table OK(%02x)- Total take %.3f sec."
                     : type == 9       ? "Full Erase All Block OK(%02x)- Total take %.3f sec."
                     : type == 4 || type == 0x0D ? "Temp Scan OK(%02x)- Total take %.3f sec."
                     : type == 1                 ? "Keep RUT OK(%02x)- Total take %.3f sec."
                                                 : "Erase All Block OK(%02x)- Total take %.3f sec.";
  return Format(form, type, seconds);
}

// Moves the bar on by 5 each time the waited whole seconds reach the next multiple of the
// interval, at most once per poll, while what this erase moved stays below its span.
class EraseProgress {
 public:
  EraseProgress(ui::Control* bar, int span, uint32_t interval)
      : m_bar(bar), m_span(span), m_interval(interval), m_next(interval) {}
  void Poll(int64_t waitedMs) {
    if (waitedMs / 1000 < m_next) return;
    m_next += m_interval;
    if (m_moved + kProgressStep >= m_span) return;
    m_moved += kProgressStep;
    if (m_bar != nullptr) m_bar->SetPos(m_bar->GetPos() + kProgressStep);
  }

 private:
  ui::Control* m_bar;
  int m_span;
  int64_t m_interval;
  int64_t m_next;
  int m_moved = 0;
};

}  // namespace

bool CSlotWorker::EraseAllBlock(uint8_t type, bool skipJump, ui::Control* progress, int span,
                                bool polling) {
  WriteReport(Format("Do EraseAll Block, Type=0x%02x", type), true);
  int64_t start = platform::ProgramClock();
  auto fail = [&](const char* code, const std::string& message) {
    m_strErrorCode = code;
    m_strErrorMsg = message;
    WriteErrorReport();
    return false;
  };
  auto failed = [&](const char* message) {
    ReplaceStepLetter(m_strErrorCode, 'E');
    if (message != nullptr) m_strErrorMsg = message;
    WriteErrorReport();
    return false;
  };
  if (!BuffersReady()) {
    WriteErrorReport();
    return false;
  }

  // Time limit T = m x b seconds; the bar's interval comes from m x b as well.
  uint32_t m = m_nFlashLayoutCode == 4   ? 4
               : m_nFlashLayoutCode == 2 ? 5
               : m_nFlashLayoutCode == 1 ? 6
                                         : 3;
  uint32_t b = m_PhysicalSize <= 32768     ? 30
               : m_PhysicalSize <= 65536   ? 60
               : m_PhysicalSize <= 131072  ? 120
               : m_PhysicalSize <= 262144  ? 240
               : m_PhysicalSize <= 524288  ? 480
               : m_PhysicalSize <= 1048576 ? 960
                                           : 1920;
  uint32_t limit = m_nTestStation == kEraseAllStation ? kEraseAllStationLimit : m * b;
  uint32_t steps = static_cast<uint32_t>(std::max(span / kProgressStep, 1));
  uint32_t interval = std::max<uint32_t>(m * b / 2 / steps, 1);
  EraseProgress bar(progress, span, interval);

  bool keyed = false;
  for (int attempt = 0; attempt < kAttempts && !keyed; ++attempt) {
    keyed = SetAPKey(true, kKeyDelayMs);
    if (!keyed) platform::Sleep(kKeyDelayMs);
  }
  if (!keyed) return failed("Issue AP_Key Command Failed, before EraseAllBlock Command.");

  bool done = false;
  for (int attempt = 0; attempt < kAttempts && !done; ++attempt) {
    bool accepted = m_pSataCmd->EraseAllBlock(type, polling);
    if (accepted && !polling) {
      done = true;
      break;
    }
    if (accepted) {
      int64_t pollStart = platform::ProgramClock();
      for (;;) {
        platform::Sleep(kPollingIntervalMs);
        m_pSataCmd->VendorWrite_CC();
        uint8_t state = 0;
        if (!GetCardState(&state, nullptr, true)) return failed(nullptr);
        uint8_t result = gbU2AMode ? m_CardState[7] : m_CardState[12];
        if (state == kStateReady) {
          done = result == 0;
          break;
        }
        int64_t waited = platform::ProgramClock() - pollStart;
        bar.Poll(waited);
        double seconds = static_cast<double>(waited) / 1000.0;
        WriteReport(Format("     %.3f sec. status:0x%02x", seconds, state), true);
        if (seconds > limit) return fail("F_E04", "EraseAllBlock Timeout");
      }
    }
    if (!done && attempt + 1 < kAttempts) WriteReport("Erase all block - Retry!!", true);
  }
  if (!done) return fail("F_E03", Format("Issue EraseAllBlock Command Failed, Mode=0x%02x", type));

  if (!polling) {
    int64_t waitStart = platform::ProgramClock();
    for (;;) {
      platform::Sleep(kWaitIntervalMs);
      uint8_t state = 0;
      if (!GetCardState(&state, nullptr, true)) return failed(nullptr);
      if (state == kStateReady) break;
      if (state == kStateFailed) {
        return fail("F_E03", BuildsTable(type) ? "Build Bad Block Table Failed , Card State Is 0x51"
                                               : "EraseAllBlock Failed , Card State Is 0x51");
      }
      if (state == 0x00) return fail("F_E03", "EraseAllBlock Fail , Card State Is 0x00");
      if (state == 0xFF) return fail("F_E03", "EraseAllBlock Fail , Card State Is 0xFF");
      int64_t waited = platform::ProgramClock() - waitStart;
      bar.Poll(waited);
      if (static_cast<double>(waited) / 1000.0 > limit) {
        return fail("F_E04", "EraseAllBlock Timeout");
      }
    }
  }

  // The burner code needs the vendor set again after an erase, but not after the table jobs.
  if (!BuildsTable(type) && type != 0x21) {
    if (!skipJump && !JumpToBoot(5000))
      return failed("After Erase All, Jump to Boot Code Failed !!");
    if (!SetAPKey(false, kKeyDelayMs)) {
      platform::Sleep(kKeyDelayMs);
      if (!SetAPKey(false, kKeyDelayMs)) return failed("AP-Key Failed, after EarseAll-ISPJump.");
    }
  }
  platform::Sleep(200);
  WriteReport(SuccessLine(type, static_cast<double>(platform::ProgramClock() - start) / 1000.0));
  return true;
}
