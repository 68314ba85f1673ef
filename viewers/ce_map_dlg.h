// CCEMapDlg (dialog 338 "CE Map"): which CEs the controller of one port's drive found, which its
// RDT information uses, and which were disabled, with the reason where the drive keeps one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ui/sheet.h"

class CCEMapDlg : public ui::Dialog {
 public:
  enum : int {
    kIdScanCe = 1911,
    kIdCeMap = 1783,
    kIdDisableCe = 1912,
    kIdChannel0 = 1784,
    kIdChannel1 = 1785,
  };
  // Info-block 0 offset of the RBB mask: byte 44 of the record at 401.
  static constexpr uint32_t kRbbMaskOffset = 445;

  explicit CCEMapDlg(ui::Window* parent = nullptr);
  static std::vector<ui::ControlTemplate> DialogTemplate();

  bool OnInitDialog() override;
  void OnOK() override { EndDialog(ui::kIdOk); }
  void OnCancel() override { EndDialog(ui::kIdCancel); }
  void OnClose() override { EndDialog(ui::kIdCancel); }

  // Set by the opener: the port, the ROOT_Device index its drive is opened by (the opener's own
  // map of ports to drives), and the MP firmware code name.
  uint32_t m_nPort = 0;
  uint32_t m_nDeviceIndex = 0;
  std::string m_strMpBinCode;
};
