// CMultiPageStationDlg: the program's main window, a property sheet with the production page and
// the settings and result pages chosen by the page mask. It names the tabs, opens maximised and
// asks before closing while an auto-run is under way.
#pragma once
#include <cstdint>
#include <string>

#include "ui/sheet.h"

// The page mask: 0x6D unless SetUIPage (section "OP Setting" of RUZeriSetting.ini, at most 10
// characters, trimmed) is set; a set value is read as hexadecimal, its low 16 bits kept and bit 0
// (the production page) added. A value that is not hexadecimal reads as 0.
constexpr uint32_t kDefaultPageMask = 0x6D;
uint32_t ReadPageMask();
uint32_t PageMaskFromText(const std::string& setUiPage);
// The tab caption of a mask bit (0 to 6); empty for another bit.
std::string PageTabCaption(int bit);
constexpr int kPageBits = 7;

class CMultiPageStationDlg : public ui::PropertySheet {
 public:
  explicit CMultiPageStationDlg(const std::string& caption);

  bool OnInitDialog() override;
  void OnSysCommand(int command) override;
  void OnSize(int width, int height) override;
  void OnTimer(uint32_t id) override;

  // Closes the sheet without asking after ms clock milliseconds (unattended runs).
  void CloseAfter(uint32_t ms);

  // Where the last resize placed the tab control and the active page.
  ui::Rect m_TabRect;
  ui::Rect m_PageRect;
  int m_bInitialized = 0;

 private:
  static constexpr uint32_t kCloseTimer = 100;
  uint32_t m_closeAfterMs = 0;
};
