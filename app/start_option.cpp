#include "app/start_option.h"

#include "app/main_sheet.h"
#include "app/znmp_page.h"
#include "platform/code_page.h"
#include "platform/format.h"
#include "ui/backend.h"

std::string StartedSlotLines(const CPropertyPage_ZNMP& page) {
  std::string lines;
  for (int slot : page.m_StartedSlotList) {
    ui::CColorEdit* cell = page.SlotStatusEdit(slot);
    lines += Format("Slot %d: %s\n", slot, cell ? cell->GetWindowText().c_str() : "");
  }
  return lines;
}

int StartExitStatus(const CPropertyPage_ZNMP& page, std::string* reason) {
  const CPropertyPage_ZNMP::StartOutcome& outcome = page.m_lastStart;
  if (outcome.started == 0) {
    if (reason) *reason = outcome.notStarted.empty() ? "no slot started" : outcome.notStarted;
    return kStartNothingStarted;
  }
  return outcome.failed > 0 || !outcome.unrecorded.empty() ? kStartFailed : kStartAllPassed;
}

void PressStartWhenOpen(CPropertyPage_ZNMP& page, CMultiPageStationDlg& sheet, bool exitWhenDone,
                        std::FILE* out, int* status, std::FILE* err) {
  ui::Post([&page, &sheet, exitWhenDone, out, status, err] {
    // As an operator does when the drives were in place before the program started: Scan maps
    // and identifies them, then Start.
    page.Notify(znmp::kIdScan, ui::Event::kClicked);
    page.JoinPageThreads();
    ui::RunPosted();
    page.Notify(znmp::kIdStart, ui::Event::kClicked);
    if (!exitWhenDone) return;
    std::string lines = StartedSlotLines(page);
    std::fputs(platform::ConsoleText(lines).c_str(), out);  // the terminal's characters
    std::fflush(out);
    std::string reason;
    int result = StartExitStatus(page, &reason);
    if (result == kStartNothingStarted) {
      std::fprintf(err, "zn-station: no slot started: %s\n", reason.c_str());
      std::fflush(err);
    }
    if (status) *status = result;
    sheet.EndDialog(ui::kIdOk);
  });
}
