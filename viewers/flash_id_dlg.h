// CFlashIDDlg (dialog 318 "Flash ID"): the drive of one slot: its model, firmware and serial
// number, the flash ID of every CE of both channels, the CEs that differ from the expected ID and
// the part number ".\Configuration\System\FlashInfo_s.ini" names for the ID.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ui/sheet.h"

class CFlashIDDlg : public ui::Dialog {
 public:
  enum : int {
    kIdExpected = 1781,
    kIdPartNo = 1967,
    kIdError = 1782,
    kIdChannel0 = 1784,
    kIdChannel1 = 1785,
    kIdModel = 1215,
    kIdFwName = 1216,
    kIdSerial = 1806,
  };
  static constexpr const char* kFlashInfoPath = ".\\Configuration\\System\\FlashInfo_s.ini";

  explicit CFlashIDDlg(ui::Window* parent = nullptr);
  static std::vector<ui::ControlTemplate> DialogTemplate();

  bool OnInitDialog() override;
  void OnOK() override { EndDialog(ui::kIdOk); }
  void OnClose() override { EndDialog(ui::kIdCancel); }
  // CE 0's entry of the flash-ID page (buffer of 512 bytes) against FlashInfo_s.ini, from entry
  // `start` of its maker; on a match the buffer holds the zero-terminated part number.
  static bool LookupFlashInfo(uint8_t* buffer512, int start = 1);

  // Set by the opener: the slot shown, the ROOT_Device index its drive is opened by, and the MP
  // firmware code name.
  uint32_t m_nSlot = 0;
  uint32_t m_nDeviceIndex = 0;
  std::string m_strMpBinCode;
};
