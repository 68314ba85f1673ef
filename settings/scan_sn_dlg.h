// CScanSNDlg (dialog 280 "Please Scan Serial Number"): asks the operator to scan the serial number
// of the drive in one tester slot. It ends only with an accepted scan, Control+D or "Cancel", or
// as cancelled when the run is stopped (g_RunStopState).
#pragma once
#include <string>
#include <vector>

#include "ui/sheet.h"

class CScanSNDlg : public ui::Dialog {
 public:
  enum : int {
    kIdTesterText = 1551,
    kIdSerial = 1215,
    kIdWwnLabel = 1669,
    kIdWwn = 1668,
    kKeyD = 'D',
  };
  static constexpr uint32_t kTimerShow = 1;
  // The code Control+D stands for.
  static constexpr const char* kControlDCode = "69522364770711474122";

  explicit CScanSNDlg(ui::Window* parent = nullptr);
  static std::vector<ui::ControlTemplate> DialogTemplate();

  bool OnInitDialog() override;
  bool PreTranslateKey(int key, int modifiers, bool pressed) override;
  void OnTimer(uint32_t id) override;
  // The close command does nothing; Escape is swallowed by the key hook.
  void OnClose() override {}

  int m_nTesterNo = 0;
  std::string m_strScannedSN;
};
