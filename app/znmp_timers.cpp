// The production page's timers: 2 the run clock and completion, 3 identify results into the
// cells, 4 and 5 the cells of departed drives, 6 the "Custom Mode" blink.
#include <string>

#include "app/auto_mapping_file.h"
#include "app/page_globals.h"
#include "app/znmp_page.h"
#include "drive/ini_access.h"
#include "jobs/run_globals.h"
#include "platform/clock.h"
#include "platform/format.h"

using namespace znmp;

using automap::kMappingFile;

void CPropertyPage_ZNMP::OnTimer(uint32_t id) {
  m_nLoopBound = m_nSlotCount;
  switch (id) {
    case kTimerRun: {
      int64_t s = (platform::ProgramClock() - m_clkRunStart) / 1000;
      if (s < 0) s = 0;
      // Whole hours: a run of more than 60 hours must not read as a short one.
      SetDlgItemText(kIdElapsed, Format("%02d:%02d:%02d", static_cast<int>(s / 3600),
                                        static_cast<int>((s / 60) % 60), static_cast<int>(s % 60)));
      int finished = 0;
      for (uint32_t i = 0; i < kMaxSlots; ++i) {
        int32_t state = g_SlotTestState[i];
        if (state == kSlotTesting) break;
        if (state == kSlotFail || state == kSlotPass) ++finished;
      }
      if (m_nStartedSlots <= finished && g_bAutoRunMode == 0) {
        KillTimer(kTimerRun);
        for (int c : {kIdStart, kIdScan, kIdAutoRun}) {
          if (ui::Control* control = GetDlgItem(c)) control->EnableWindow(true);
        }
        CheckDlgButton(kIdAutoRun, 0);
        g_bRunning = 0;
        m_bSingleSlot = 0;
      }
      break;
    }
    case kTimerIdentify: {
      ++m_nTimer3Ticks;
      int mapped = 0;
      int answered = 0;
      for (int slot = 1; slot <= kMaxConfiguredSlots; ++slot) {
        ui::CColorEdit* cell = SlotStatusEdit(slot);
        if (m_SlotDevice[slot] != 0) {
          ++mapped;
          std::string text;
          {
            std::lock_guard<std::mutex> lock(m_slotInfoLock);
            SlotInfoRecord& record = m_SlotInfo[slot - 1];
            text = record.resultText;
            if (!text.empty() && record.resultPending) {
              record.resultPending = 0;
              if (cell) {
                cell->SetWindowText(text);
                cell->SetText1("");
                cell->SetText2("");
                cell->SetText3("");
              }
            }
          }
          if (!text.empty()) ++answered;
        }
        if (cell) cell->Invalidate();
      }
      if (m_nTimer3Ticks > 10 || mapped == answered) {
        KillTimer(kTimerIdentify);
        m_nTimer3Ticks = 0;
      }
      break;
    }
    case kTimerRemovedByLink:
    case kTimerRemovedByTemp: {
      uint32_t& ticks = id == kTimerRemovedByLink ? m_nTimer4Ticks : m_nTimer5Ticks;
      ++ticks;
      if (ticks < 5) break;
      const char* key = id == kTimerRemovedByLink ? "SymbolicLink" : "Symbolic_temp";
      for (int n = 0; n < kMaxConfiguredSlots; ++n) {
        std::string value =
            driveini::ReadTrimmed(kMappingFile, Format("Port%d", n).c_str(), key, "", 260);
        if (!value.empty()) continue;
        // Also a slot under test: its drive is gone, and its job ends on its own with its code.
        m_SlotDevice[n + 1] = 0;
        // A job that has ended meanwhile keeps its result in the cell, as every slot does. The
        // mark lasts the run: a later removal of another port runs this again.
        bool removedInStart = m_SlotRemovedInStart[n] != 0;
        if (!m_bInStart) m_SlotRemovedInStart[n] = 0;
        int32_t state = g_SlotTestState[n];
        if (removedInStart && (state == kSlotFail || state == kSlotPass)) continue;
        if (ui::CColorEdit* cell = SlotStatusEdit(n + 1)) {
          cell->SetColors2(ui::Rgb(0, 0, 0), ui::GetSysColor(ui::kColorGrayText));
          cell->SetWindowText("");
          cell->Invalidate();
        }
        if (ui::Control* bar = SlotProgress(n + 1)) bar->SetPos(0);
      }
      KillTimer(id);
      ticks = 0;
      break;
    }
    case kTimerCustomMode: {
      int64_t s = (platform::ProgramClock() - m_clkRunStart) / 1000;
      if (ui::Control* caption = GetDlgItem(kIdCustomMode)) caption->EnableWindow(s % 2 == 0);
      break;
    }
    default:
      break;
  }
}
