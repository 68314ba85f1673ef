#include "viewers/flash_id_dlg.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "device/route_state.h"
#include "drive/ini_access.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "platform/debug_output.h"
#include "platform/format.h"
#include "ui/busy_cursor.h"

namespace {

using platform::Format;

constexpr int kDeviceKindPage = 11;

bool IsHexDigits(const std::string& text) {
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

uint32_t Hex(const std::string& digits) {
  return static_cast<uint32_t>(std::strtoul(digits.c_str(), nullptr, 16));
}

// Characters of the identify data: the two characters of each word stored second first.
std::string IdentifyText(const uint8_t* identify, int first, int end) {
  std::string out;
  for (int i = first; i + 1 < end + 1 && i + 1 < 512; i += 2) {
    out += static_cast<char>(identify[i + 1]);
    out += static_cast<char>(identify[i]);
  }
  size_t z = out.find('\0');
  if (z != std::string::npos) out.resize(z);
  return driveini::Trim(out);
}

}  // namespace

CFlashIDDlg::CFlashIDDlg(ui::Window* /*parent*/) : ui::Dialog(DialogTemplate(), "Flash ID") {}

std::vector<ui::ControlTemplate> CFlashIDDlg::DialogTemplate() {
  using ui::ControlKind;
  return {
      {1000, ControlKind::kStatic, "Flash ID :", {10, 10, 90, 20}},
      {kIdExpected, ControlKind::kStatic, "", {100, 10, 300, 20}},
      {1001, ControlKind::kStatic, "P/N   :", {10, 34, 90, 20}},
      {kIdPartNo, ControlKind::kStatic, "-", {100, 34, 300, 20}},
      {1002, ControlKind::kStatic, "Error :", {10, 58, 90, 20}},
      {kIdError, ControlKind::kStatic, "", {100, 58, 420, 20}},
      {1003, ControlKind::kStatic, "Model Name :", {10, 82, 90, 20}},
      {kIdModel, ControlKind::kEdit, "", {100, 82, 420, 22}, ui::kStyleReadOnly},
      {1004, ControlKind::kStatic, "FW Name :", {10, 108, 90, 20}},
      {kIdFwName, ControlKind::kEdit, "", {100, 108, 420, 22}, ui::kStyleReadOnly},
      {1005, ControlKind::kStatic, "SN :", {10, 134, 90, 20}},
      {kIdSerial, ControlKind::kEdit, "", {100, 134, 420, 22}, ui::kStyleReadOnly},
      {1006, ControlKind::kStatic, "Channel 0", {10, 162, 250, 20}},
      {kIdChannel0, ControlKind::kReportList, "", {10, 184, 250, 180}},
      {1007, ControlKind::kStatic, "Channel 1", {270, 162, 250, 20}},
      {kIdChannel1, ControlKind::kReportList, "", {270, 184, 250, 180}},
      {ui::kIdCancel, ControlKind::kButton, "Cancel", {440, 374, 80, 26}},
  };
}

bool CFlashIDDlg::OnInitDialog() {
  ui::Control* lists[2] = {GetDlgItem(kIdChannel0), GetDlgItem(kIdChannel1)};
  for (ui::Control* list : lists) {
    if (list && list->GetColumnCount() == 0) {
      list->InsertColumn(0, "CE", 50);
      list->InsertColumn(1, "Flash ID", list->GetWindowRect().width - 50);
    }
  }
  ui::BusyCursor busy;  // the drive is read on the UI thread, before the dialog shows
  auto device = std::make_unique<CSlotWorker>(static_cast<int>(m_nDeviceIndex), kDeviceKindPage,
                                              m_strMpBinCode, false, false);
  device->m_bSettingsPage = 0;
  auto fail = [&](const std::string& text) {
    SetDlgItemText(kIdError, text);
    return true;
  };
  if (gbU2AMode == 0 && !device->BringUpDevice(1)) return fail("Tester Failed!!!");
  // The names come from the page the firmware-name check read: no second IDENTIFY.
  uint8_t identify[512] = {};
  if (!device->CheckCustomFwName(4, false, false, "", identify)) {
    return fail(device->m_strErrorMsg);
  }
  std::string serial = IdentifyText(identify, 20, 39);
  std::string firmware = IdentifyText(identify, 46, 53);
  std::string model = IdentifyText(identify, 54, 93);
  if (firmware.size() >= 4 && platform::ToUpper(firmware.substr(0, 4)) == "SBFS") firmware = " - -";
  if (serial.empty()) {
    SetDlgItemText(kIdModel, "Not ROM Mode");
    SetDlgItemText(kIdFwName, "Not ROM Mode");
    SetDlgItemText(kIdSerial, "Not ROM Mode");
  } else {
    SetDlgItemText(kIdModel, model);
    SetDlgItemText(kIdFwName, firmware);
    SetDlgItemText(kIdSerial, serial);
  }
  if (!device->GetFlashID(false, false)) return fail("Device Get Info Failed!!!");
  std::string expected = device->m_strFlashID;
  SetDlgItemText(kIdExpected, platform::ToUpper(expected));
  uint8_t page[512] = {};
  if (!device->ReadInfoPage512(page)) return fail("Device Get Info Failed!!!");

  for (ui::Control* list : lists) {
    if (list) list->DeleteAllItems();
  }
  std::string mismatch[2];
  for (int k = 0; k < 16; ++k) {
    const uint8_t* e = page + k * 8;
    std::string text =
        Format("%02X %02X %02X %02X %02X %02X %02X", e[0], e[1], e[2], e[3], e[4], e[5], e[6]);
    int channel = k < 8 ? 0 : 1;
    if (ui::Control* list = lists[channel]) {
      int row = list->InsertItem(k % 8, Format("CE%d", k));
      list->SetItemText(row, 1, text);
    }
    if (text == "00 00 00 00 00 00 00") continue;
    if (platform::ToLower(text) != platform::ToLower(expected)) {
      std::string name = GetBoardFlashMapIni(static_cast<uint16_t>(k));
      mismatch[channel] += name.empty() ? Format("%d, ", k) : Format("%d(%s), ", k, name.c_str());
    }
  }
  std::string error;
  if (!mismatch[0].empty()) error += Format("CH0: %s", mismatch[0].c_str());
  if (!mismatch[1].empty()) error += Format("CH1: %s", mismatch[1].c_str());
  SetDlgItemText(kIdError, error);
  if (LookupFlashInfo(page)) SetDlgItemText(kIdPartNo, reinterpret_cast<const char*>(page));
  return true;
}

bool CFlashIDDlg::LookupFlashInfo(uint8_t* buffer512, int start) {
  std::string id = platform::WithoutBlanks(
      Format("%02x %02x %02x %02x %02x %02x %02x %02x", buffer512[0], buffer512[1], buffer512[2],
             buffer512[3], buffer512[4], buffer512[5], buffer512[6], buffer512[7]));
  uint32_t a1 = Hex(id.substr(0, 8));
  uint32_t a2 = Hex(id.substr(8, 6));
  for (int n = start; n > 0; ++n) {
    std::string key = Format("%X_%d", buffer512[0], n);
    std::string value = driveini::ReadTrimmed(kFlashInfoPath, "Flash", key.c_str(), "", 120);
    platform::OutputDebugStringA((key + "\r\n").c_str());
    if (value.empty()) return false;
    std::vector<std::string> fields;
    std::string field;
    for (char c : value + ",") {
      if (c == ',') {
        // Empty fields are not counted.
        if (!field.empty()) fields.push_back(field);
        field.clear();
      } else {
        field += c;
      }
    }
    for (const std::string& f : fields) platform::OutputDebugStringA((f + "\r\n").c_str());
    if (fields.size() < 6) continue;
    std::string idDigits = platform::WithoutBlanks(fields[1]);
    std::string maskDigits = platform::WithoutBlanks(fields[2]);
    // An ID or mask of fewer than 14 hexadecimal digits matches nothing.
    if (idDigits.size() < 14 || maskDigits.size() < 14 || !IsHexDigits(idDigits.substr(0, 14)) ||
        !IsHexDigits(maskDigits.substr(0, 14))) {
      continue;
    }
    uint32_t b1 = Hex(idDigits.substr(0, 8)), b2 = Hex(idDigits.substr(8, 6));
    uint32_t m1 = Hex(maskDigits.substr(0, 8)), m2 = Hex(maskDigits.substr(8, 6));
    if (Format("%.8x", a1 & m1) != Format("%.8x", b1 & m1) ||
        Format("%.6x", a2 & m2) != Format("%.6x", b2 & m2)) {
      continue;
    }
    std::string name;
    size_t underscore = fields[0].find('_');
    if (underscore != std::string::npos) name = fields[0].substr(0, underscore + 1);
    name += fields[5];
    std::memset(buffer512, 0, 512);
    std::memcpy(buffer512, name.data(), std::min<size_t>(name.size(), 511));
    return true;
  }
  return false;
}
