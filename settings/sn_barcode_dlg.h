// CSNSettingBarCodeDlg (dialog 328 "SN Setting(Bar Code)"): the serial number of the drive in
// each of 24 ports, usually scanned, kept as Port_No1 .. Port_No24 of the serial-number store.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "ui/sheet.h"

// Whether a port (1 to 24) holds a drive; the production page installs the answer (its port
// table), so the settings editors need not know the page. Without one every port is free.
void SetPortOccupiedProvider(std::function<bool(int port)> provider);
bool IsPortOccupied(int port);

class CSNSettingBarCodeDlg : public ui::Dialog {
 public:
  enum : int {
    kIdHeading1 = 1875,
    kIdHeading2 = 1876,
    kIdHeading3 = 1877,
    kIdResetSn = 1272,
    kIdSave = 1307,
  };
  static constexpr int kPorts = 24;
  // The edit of a port (1 to 24).
  static int EditId(int port);

  explicit CSNSettingBarCodeDlg(ui::Window* parent = nullptr);
  static std::vector<ui::ControlTemplate> DialogTemplate();

  bool OnInitDialog() override;
  // The Enter key: the focus moves to the next port's edit; the dialog stays.
  void OnOK() override;
  void OnEnSetfocusSn(int port);
  void OnBnClickedResetSn();
  void OnSave();
  std::string LoadCaption(int id);

  int m_nCurrentPort = 1;

 protected:
  bool HandleEvent(int id, ui::Event event) override;
};
