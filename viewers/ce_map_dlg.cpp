#include "viewers/ce_map_dlg.h"

#include <cstring>
#include <memory>

#include "device/route_state.h"
#include "drive/slot_worker.h"
#include "platform/format.h"
#include "ui/busy_cursor.h"

namespace {

using platform::Format;

constexpr int kDeviceKindPage = 11;
const char* const kNoFlags = "0 0 0 0 0 0 0 0   0 0 0 0 0 0 0 0";

std::string Flags(uint16_t bits, int first) {
  std::string out;
  for (int k = first; k < first + 8; ++k) out += (bits >> k & 1) ? "1 " : "0 ";
  return out;
}

}  // namespace

CCEMapDlg::CCEMapDlg(ui::Window* /*parent*/) : ui::Dialog(DialogTemplate(), "CE Map") {}

std::vector<ui::ControlTemplate> CCEMapDlg::DialogTemplate() {
  using ui::ControlKind;
  return {
      {1000, ControlKind::kStatic, "Scan CE :", {10, 10, 90, 20}},
      {kIdScanCe, ControlKind::kStatic, kNoFlags, {100, 10, 320, 20}},
      {1001, ControlKind::kStatic, "CE Map :", {10, 34, 90, 20}},
      {kIdCeMap, ControlKind::kStatic, kNoFlags, {100, 34, 320, 20}},
      {1002, ControlKind::kStatic, "Disable CE :", {10, 58, 90, 20}},
      {kIdDisableCe, ControlKind::kStatic, "", {100, 58, 420, 20}},
      {1003, ControlKind::kStatic, "Channel 0", {10, 86, 250, 20}},
      {kIdChannel0, ControlKind::kReportList, "", {10, 108, 250, 180}},
      {1004, ControlKind::kStatic, "Channel 1", {270, 86, 250, 20}},
      {kIdChannel1, ControlKind::kReportList, "", {270, 108, 250, 180}},
      {ui::kIdCancel, ControlKind::kButton, "Cancel", {440, 298, 80, 26}},
  };
}

bool CCEMapDlg::OnInitDialog() {
  ui::Control* lists[2] = {GetDlgItem(kIdChannel0), GetDlgItem(kIdChannel1)};
  for (int half = 0; half < 2; ++half) {
    ui::Control* list = lists[half];
    if (!list || list->GetColumnCount() != 0) continue;
    list->InsertColumn(0, "CE", 50);
    list->InsertColumn(1, "Flash ID", list->GetWindowRect().width - 50);
    for (int k = 0; k < 8; ++k) {
      int row = list->InsertItem(k, Format("CE%d", k + 8 * half));
      list->SetItemText(row, 1, "00 00 00 00 00 00 00 00");
    }
  }
  ui::BusyCursor busy;  // the drive is read on the UI thread, before the dialog shows
  auto device = std::make_unique<CSlotWorker>(static_cast<int>(m_nDeviceIndex), kDeviceKindPage,
                                              m_strMpBinCode, false, false);
  device->m_bSettingsPage = 0;
  auto fail = [&](const char* text) {
    SetDlgItemText(kIdDisableCe, text);
    return true;
  };
  if (gbU2AMode == 0 && !device->BringUpDevice(1)) return fail("Tester Failed!!!");
  if (!device->CheckICVer()) return fail("IC ver error!!");
  if (!device->CheckRunningCode(3, false, true, "", nullptr)) return fail("Check identify fail!!");
  bool rbbKnown = false;
  uint16_t rbb = 0xFFFF;
  bool bootOrFlash = device->m_bBootCodeRunning || device->m_bFlashCodeRunning;
  if (device->m_bFlashCodeRunning) {
    if (!device->m_bRdtFwRunning) {
      if (!device->DirectInfoBlockSecondSystemInfo(0, false, 0)) {
        return fail("Read Info block fail!!");
      }
      const uint8_t* info = device->m_pWorkBuf2;
      rbb = static_cast<uint16_t>(info[kRbbMaskOffset] | info[kRbbMaskOffset + 1] << 8);
      rbbKnown = rbb != 0xFFFF;
    }
    if (!device->ForceToBootCode()) return fail("Force to boot fail!!");
  }
  if (!device->GetFlashID(false, false)) return fail("Device Get Info Failed!!!");
  uint8_t page[512] = {};
  if (!device->ReadInfoPage512(page)) return fail("Device Get Info Failed!!!");

  for (ui::Control* list : lists) {
    if (list) list->DeleteAllItems();
  }
  uint16_t scan = 0;
  for (int k = 0; k < 16; ++k) {
    const uint8_t* e = page + k * 8;
    std::string text =
        Format("%02X %02X %02X %02X %02X %02X %02X", e[0], e[1], e[2], e[3], e[4], e[5], e[6]);
    if (ui::Control* list = lists[k < 8 ? 0 : 1]) {
      int row = list->InsertItem(k % 8, Format("CE%d", k));
      list->SetItemText(row, 1, text);
    }
    if (text != "00 00 00 00 00 00 00") scan = static_cast<uint16_t>(scan | 1u << k);
  }
  SetDlgItemText(kIdScanCe, Format("%s  %s", Flags(scan, 0).c_str(), Flags(scan, 8).c_str()));
  if (bootOrFlash && !device->IspToPram(false)) return fail("Load fw fail!!");
  uint8_t rdt[64] = {};
  uint16_t checksum = 0;
  if (!device->ReadRDTInfo(rdt, &checksum)) std::memset(rdt, 0, sizeof(rdt));
  uint16_t ceMap = static_cast<uint16_t>(rdt[19] | rdt[20] << 8);
  if (ceMap == 0) {
    SetDlgItemText(kIdCeMap, kNoFlags);
    return true;
  }
  SetDlgItemText(kIdCeMap, Format("%s  %s", Flags(ceMap, 0).c_str(), Flags(ceMap, 8).c_str()));
  std::string disabled;
  for (int k = 0; k < 16; ++k) {
    if ((scan >> k & 1) == 0 || (ceMap >> k & 1) != 0) continue;
    if (rbbKnown) {
      disabled += Format("CE %d%s, ", k, (rbb >> k & 1) ? "(RBB)" : "(OBB)");
    } else {
      disabled += Format("CE %d, ", k);
    }
  }
  SetDlgItemText(kIdDisableCe, disabled);
  return true;
}
