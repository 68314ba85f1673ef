// CMultiPageStationDlg: the program's main window, a property sheet with the production page and
// the settings and result pages chosen by the page mask. It names the tabs, opens maximised,
// asks before closing while an auto-run is under way and says so when a run must end first.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// What the window shows at once when it is closed during a run: the drives still at work finish
// their current steps and the run writes their results before the program ends. It names those
// slots and how many of the drives at work at the close have finished, anew every second; it
// cannot be closed itself.
class CClosingNotice : public ui::Dialog {
 public:
  static constexpr int kIdText = 100;
  static constexpr int kIdProgress = 101;
  CClosingNotice(const std::string& caption, std::function<std::vector<int>()> slotsAtWork);
  static std::string Text(const std::vector<int>& slotsAtWork);

  bool OnInitDialog() override;
  void OnTimer(uint32_t id) override;
  void OnClose() override {}
  bool OnDefaultKey(int, int) override { return false; }

 private:
  void Refresh();
  std::function<std::vector<int>()> m_slotsAtWork;
  int m_nAtClose = 0;
};

class CMultiPageStationDlg : public ui::PropertySheet {
 public:
  explicit CMultiPageStationDlg(const std::string& caption);

  bool OnInitDialog() override;
  // A close during a run hides the window at once and shows the closing notice; the sheet ends
  // when the run has (its modal loop goes on until the run's handler returns).
  void OnSysCommand(int command) override;
  void OnSize(int width, int height) override;
  void OnTimer(uint32_t id) override;
  void OnDestroy() override;
  const CClosingNotice* ClosingNotice() const { return m_pClosingNotice.get(); }

  // Closes the sheet without asking after ms clock milliseconds (unattended runs).
  void CloseAfter(uint32_t ms);

  // Where the last resize placed the tab control and the active page.
  ui::Rect m_TabRect;
  ui::Rect m_PageRect;
  int m_bInitialized = 0;

 private:
  static constexpr uint32_t kCloseTimer = 100;
  void CloseDuringRun();
  uint32_t m_closeAfterMs = 0;
  std::unique_ptr<CClosingNotice> m_pClosingNotice;
};
