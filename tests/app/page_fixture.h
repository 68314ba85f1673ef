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

}  // namespace apptest
