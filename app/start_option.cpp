#include "app/start_option.h"

#include "app/main_sheet.h"
#include "app/znmp_page.h"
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

void PressStartWhenOpen(CPropertyPage_ZNMP& page, CMultiPageStationDlg& sheet, bool exitWhenDone,
                        std::FILE* out) {
  ui::Post([&page, &sheet, exitWhenDone, out] {
    // As an operator does when the drives were in place before the program started: Scan maps
    // and identifies them, then Start.
    page.Notify(znmp::kIdScan, ui::Event::kClicked);
    page.JoinPageThreads();
    ui::RunPosted();
    page.Notify(znmp::kIdStart, ui::Event::kClicked);
    if (!exitWhenDone) return;
    std::string lines = StartedSlotLines(page);
    std::fputs(lines.c_str(), out);
    std::fflush(out);
    sheet.EndDialog(ui::kIdOk);
  });
}
