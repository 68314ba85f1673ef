// The production page in a sheet of its own, created headless in a temporary station folder.
#pragma once
#include <memory>
#include <string>

#include "app/znmp_page.h"
#include "tests/app/app_fixture.h"

namespace apptest {

class PageOnSheet {
 public:
  explicit PageOnSheet(int width = 1024, int height = 680) : m_sheet("ZN SSD MP Tool V1.0") {
    m_sheet.AddPage(&page);
    m_sheet.Create();
    page.Resize(width, height);
  }
  ~PageOnSheet() { m_sheet.DestroyWindow(); }

  CPropertyPage_ZNMP page;

 private:
  ui::PropertySheet m_sheet;
};

// Scan, as an operator presses it before Start when the drives were in place before the program
// started: the ports are mapped and every slot identified.
inline void ScanDrives(StationFolder& station, CPropertyPage_ZNMP& page) {
  station.ui.Click(page, znmp::kIdScan);
  page.JoinPageThreads();
  station.ui.Pump();
}

}  // namespace apptest
