#include "settings/sn_barcode_dlg.h"

#include <mutex>

#include "drive/ini_access.h"
#include "drive/sn_store_path.h"
#include "platform/format.h"
#include "settings/captions.h"
#include "ui/backend.h"

namespace {

std::mutex g_providerLock;
std::function<bool(int)> g_portOccupied;

const std::vector<settings::CaptionKey>& CaptionKeys() {
  static const std::vector<settings::CaptionKey> keys = {
      {CSNSettingBarCodeDlg::kIdSave, "IDC_BTN_Save"},
      {ui::kIdCancel, "IDCANCEL"},
      {CSNSettingBarCodeDlg::kIdResetSn, "IDC_BTN_ResetSN"},
      {CSNSettingBarCodeDlg::kIdHeading1, "IDC_STATIC_SN1_8"},
      {CSNSettingBarCodeDlg::kIdHeading2, "IDC_STATIC_SN9_16"},
      {CSNSettingBarCodeDlg::kIdHeading3, "IDC_STATIC_SN17_24"},
  };
  return keys;
}

std::string PortKey(int port) { return platform::Format("Port_No%d", port); }

}  // namespace

void SetPortOccupiedProvider(std::function<bool(int port)> provider) {
  std::lock_guard<std::mutex> lock(g_providerLock);
  g_portOccupied = std::move(provider);
}

bool IsPortOccupied(int port) {
  std::lock_guard<std::mutex> lock(g_providerLock);
  return g_portOccupied && g_portOccupied(port);
}

int CSNSettingBarCodeDlg::EditId(int port) {
  static const int kFirst8[] = {1215, 1842, 1846, 1847, 1848, 1849, 1850, 1851};
  if (port >= 1 && port <= 8) return kFirst8[port - 1];
  if (port >= 9 && port <= 24) return 1852 + (port - 9);
  return 0;
}

CSNSettingBarCodeDlg::CSNSettingBarCodeDlg(ui::Window* /*parent*/)
    : ui::Dialog(DialogTemplate(), "SN Setting(Bar Code)") {}

std::vector<ui::ControlTemplate> CSNSettingBarCodeDlg::DialogTemplate() {
  using ui::ControlKind;
  std::vector<ui::ControlTemplate> t = {
      {kIdHeading1, ControlKind::kStatic, "Serial Number(1-8)", {80, 10, 200, 20}},
      {kIdHeading2, ControlKind::kStatic, "Serial Number(9-16)", {360, 10, 200, 20}},
      {kIdHeading3, ControlKind::kStatic, "Serial Number(17-24)", {640, 10, 200, 20}},
      {kIdResetSn, ControlKind::kButton, "Reset SN", {560, 300, 90, 26}},
      {kIdSave, ControlKind::kButton, "Save", {660, 300, 90, 26}},
      {ui::kIdCancel, ControlKind::kButton, "Cancel", {760, 300, 90, 26}},
      {ui::kIdOk,
       ControlKind::kButton,
       "OK",
       {0, 0, 1, 1},
       ui::kStyleHidden | ui::kStyleDefaultButton},
  };
  for (int port = 1; port <= kPorts; ++port) {
    int column = (port - 1) / 8;
    int row = (port - 1) % 8;
    t.push_back({4000 + port,
                 ControlKind::kStatic,
                 platform::Format("Port %02d:", port),
                 {10 + column * 280, 40 + row * 30, 66, 20}});
    t.push_back(
        {EditId(port), ControlKind::kEdit, "", {80 + column * 280, 38 + row * 30, 200, 22}});
  }
  return t;
}

bool CSNSettingBarCodeDlg::HandleEvent(int id, ui::Event event) {
  if (event == ui::Event::kSetFocus) {
    for (int port = 1; port <= kPorts; ++port) {
      if (EditId(port) == id) {
        OnEnSetfocusSn(port);
        return true;
      }
    }
  }
  if (event == ui::Event::kClicked && id == kIdResetSn) {
    OnBnClickedResetSn();
    return true;
  }
  if (event == ui::Event::kClicked && id == kIdSave) {
    OnSave();
    return true;
  }
  return ui::Dialog::HandleEvent(id, event);
}

std::string CSNSettingBarCodeDlg::LoadCaption(int id) {
  std::string text = settings::ReadCaption("SN BarCode", id, CaptionKeys());
  SetDlgItemText(id, text);
  return text;
}

bool CSNSettingBarCodeDlg::OnInitDialog() {
  m_nCurrentPort = 1;
  GotoDlgCtrl(EditId(1));
  std::string store = SnStorePath();
  for (int port = 1; port <= kPorts; ++port) {
    std::string value =
        driveini::ReadTrimmed(store, "General Info", PortKey(port).c_str(), "", 260);
    ui::Control* edit = GetDlgItem(EditId(port));
    edit->SetLimitText(20);
    edit->SetWindowText(value);
  }
  for (int id : {static_cast<int>(kIdSave), static_cast<int>(ui::kIdCancel),
                 static_cast<int>(kIdResetSn), static_cast<int>(kIdHeading1),
                 static_cast<int>(kIdHeading2), static_cast<int>(kIdHeading3)}) {
    LoadCaption(id);
  }
  return true;
}

void CSNSettingBarCodeDlg::OnEnSetfocusSn(int port) { m_nCurrentPort = port; }

void CSNSettingBarCodeDlg::OnOK() {
  if (m_nCurrentPort >= kPorts) return;
  GotoDlgCtrl(EditId(m_nCurrentPort + 1));
}

void CSNSettingBarCodeDlg::OnBnClickedResetSn() {
  for (int port = 1; port <= kPorts; ++port) SetDlgItemText(EditId(port), "");
}

void CSNSettingBarCodeDlg::OnSave() {
  std::string empty;
  for (int port = 1; port <= kPorts; ++port) {
    if (IsPortOccupied(port) && GetDlgItemText(EditId(port)).empty()) {
      empty += platform::Format("%d ", port);
    }
  }
  if (!empty.empty()) {
    ui::MessageBox(this, "Serial Numbers Empty \r\n Port:" + empty, ui::AppTitle(), ui::kMbOk);
    return;
  }
  std::string store = SnStorePath();
  for (int port = 1; port <= kPorts; ++port) {
    std::string text = GetDlgItemText(EditId(port));
    if (IsPortOccupied(port) && text.size() < 12) text.insert(0, 12 - text.size(), '0');
    driveini::WriteText(store, "General Info", PortKey(port).c_str(), text);
  }
  EndDialog(ui::kIdCancel);
}
