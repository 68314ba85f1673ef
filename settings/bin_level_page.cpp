#include "settings/bin_level_page.h"

#include <cstdlib>
#include <memory>

#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "settings/access_lock.h"
#include "settings/parameter_files.h"
#include "ui/backend.h"

namespace {

constexpr int kDeviceKindPage = 11;

const int kCapacities[] = {1024, 1000, 960, 896, 840, 768, 750, 720, 640, 600, 512, 500, 480, 448,
                           420,  384,  360, 320, 300, 256, 240, 220, 192, 180, 160, 128, 120, 110,
                           100,  90,   64,  60,  44,  32,  30,  28,  24,  20,  16,  8,   0};
const int kCandidates[] = {1024, 960, 896, 840, 720, 600, 480, 420, 384, 360, 320, 300,
                           240,  220, 180, 120, 90,  60,  44,  30,  20,  16,  8};

int ListId(int bin) { return CPropertyPage_BinLevel::kIdFirstList + bin; }
int LabelId(int bin) { return CPropertyPage_BinLevel::kIdFirstLabel + 2 * bin; }
int UnitId(int bin) { return CPropertyPage_BinLevel::kIdFirstUnit + 2 * bin; }

int Box(ui::Window* owner, const std::string& text, uint32_t type = ui::kMbOk) {
  return ui::MessageBox(owner, text, ui::AppTitle(), type);
}

}  // namespace

CPropertyPage_BinLevel::CPropertyPage_BinLevel()
    : ui::PropertyPage("Set BinLevel", DialogTemplate()) {}

std::vector<ui::ControlTemplate> CPropertyPage_BinLevel::DialogTemplate() {
  using ui::ControlKind;
  std::vector<ui::ControlTemplate> t = {
      {kIdShowGroup, ControlKind::kGroup, "Show Bin Level", {10, 10, 380, 50}},
      {kIdEnable, ControlKind::kCheckBox, "Enable", {20, 30, 100, 20}},
      {kIdBinGroup, ControlKind::kGroup, "Bin Level Setting", {10, 70, 380, 330}},
      {kIdCapacityHeading, ControlKind::kStatic, "Capacity", {120, 90, 100, 20}},
      {kIdButtonGroup, ControlKind::kGroup, "", {400, 10, 120, 130}},
      {kIdSave, ControlKind::kButton, "Save", {410, 30, 100, 26}},
      {kIdEdit, ControlKind::kButton, "Edit", {410, 64, 100, 26}},
      {kIdCancel, ControlKind::kButton, "Cancel", {410, 98, 100, 26}},
  };
  for (int bin = 0; bin < kBins; ++bin) {
    int y = 114 + bin * 30;
    t.push_back(
        {LabelId(bin), ControlKind::kStatic, platform::Format("Bin%d", bin + 1), {20, y, 80, 20}});
    t.push_back({ListId(bin), ControlKind::kDropList, "", {120, y, 100, 200}});
    t.push_back({UnitId(bin), ControlKind::kStatic, "GB", {230, y, 40, 20}});
  }
  return t;
}

bool CPropertyPage_BinLevel::HandleEvent(int id, ui::Event event) {
  if (event != ui::Event::kClicked) return false;
  switch (id) {
    case kIdEdit:
      OnBnClickedEdit();
      return true;
    case kIdSave:
      OnSave();
      return true;
    case kIdCancel:
      OnBnClickedCancel();
      return true;
    case kIdEnable:
      OnBnClickedEnable();
      return true;
    default:
      return false;
  }
}

bool CPropertyPage_BinLevel::OnInitDialog() {
  LayoutControls();
  return true;
}

bool CPropertyPage_BinLevel::OnSetActive() {
  settings::ResetParamPaths();
  LoadBinLevels();
  EnableEditControls(false);
  if (ui::Control* edit = GetDlgItem(kIdEdit)) edit->EnableWindow(!m_bEditing);
  return true;
}

bool CPropertyPage_BinLevel::OnKillActive() {
  if (!m_bEditing) return true;
  if (Box(this, "Exit without saving?", ui::kMbOkCancel) != ui::kIdOk) return false;
  m_bEditing = false;
  EnableEditControls(false);
  if (ui::Control* edit = GetDlgItem(kIdEdit)) edit->EnableWindow(true);
  return true;
}

void CPropertyPage_BinLevel::EnableEditControls(bool enable) {
  for (int id : {kIdEnable, kIdBinGroup, kIdButtonGroup, kIdSave, kIdCancel}) {
    if (ui::Control* c = GetDlgItem(id)) c->EnableWindow(enable);
  }
  bool rows = enable && IsDlgButtonChecked(kIdEnable);
  if (ui::Control* c = GetDlgItem(kIdCapacityHeading)) c->EnableWindow(rows);
  for (int bin = 0; bin < kBins; ++bin) {
    for (int id : {LabelId(bin), ListId(bin), UnitId(bin)}) {
      if (ui::Control* c = GetDlgItem(id)) c->EnableWindow(rows);
    }
  }
}

void CPropertyPage_BinLevel::EnableSaveButtons(bool enable, bool withControls) {
  for (int id : {kIdSave, kIdCancel}) {
    if (ui::Control* c = GetDlgItem(id)) c->EnableWindow(enable);
  }
  if (withControls) EnableEditControls(enable);
}

void CPropertyPage_BinLevel::OnBnClickedEdit() {
  if (!settings::BeginProtectedEdit(this, true)) return;
  m_bEditing = true;
  EnableSaveButtons(true, true);
  if (ui::Control* edit = GetDlgItem(kIdEdit)) edit->EnableWindow(false);
}

void CPropertyPage_BinLevel::OnBnClickedEnable() {
  bool rows = IsDlgButtonChecked(kIdEnable);
  if (ui::Control* c = GetDlgItem(kIdCapacityHeading)) c->EnableWindow(rows);
  for (int bin = 0; bin < kBins; ++bin) {
    for (int id : {LabelId(bin), ListId(bin), UnitId(bin)}) {
      if (ui::Control* c = GetDlgItem(id)) c->EnableWindow(rows);
    }
  }
}

void CPropertyPage_BinLevel::OnBnClickedCancel() {
  if (!m_bEditing) return;
  if (Box(this, "Exit without saving?", ui::kMbOkCancel) != ui::kIdOk) return;
  m_bEditing = false;
  EnableEditControls(false);
  if (ui::Control* edit = GetDlgItem(kIdEdit)) edit->EnableWindow(true);
}

bool CPropertyPage_BinLevel::ReadDriveCapacityGB(int* gb, std::vector<int>* proposal) {
  auto device = std::make_unique<CSlotWorker>(1, kDeviceKindPage, "", false, false);
  device->m_bSettingsPage = 1;
  if (!device->GetSystemInfo()) return false;
  *gb = static_cast<int>(device->m_PhysicalSize / 1024);
  if (proposal) {
    proposal->push_back(*gb);
    int last = *gb;
    for (int candidate : kCandidates) {
      if (proposal->size() >= static_cast<size_t>(kBins)) break;
      if (candidate >= last) continue;
      last = candidate;
      if (device->SelectAutoCapacity(candidate) != 0) proposal->push_back(candidate);
    }
  }
  return true;
}

// Loading shows what the file holds (or proposes) and writes the shown values back, so that the
// screen and param.ini agree; a stored value no list entry can show is kept as it is.
void CPropertyPage_BinLevel::LoadBinLevels() {
  for (std::string& kept : m_strUnshown) kept.clear();
  if (!platform::FileExists(".\\param.ini")) Box(this, "Cannot find Param File!!");
  CheckDlgButton(kIdEnable, 0);
  if (driveini::ReadInt(g_ParamIniPath, "Options", "ShowBinLevel", 0) == 1) {
    CheckDlgButton(kIdEnable, 1);
  }
  for (int bin = 0; bin < kBins; ++bin) {
    ui::Control* list = GetDlgItem(ListId(bin));
    if (!list) continue;
    list->ResetContent();
    for (int c : kCapacities) list->AddString(platform::Format("%d", c));
    list->SetCurSel(list->GetCount() - 1);
  }
  std::vector<int> proposal;
  for (int bin = 0; bin < kBins; ++bin) {
    std::string key = platform::Format("SetBin%dCap", bin + 1);
    std::string value = driveini::ReadTrimmed(g_ParamIniPath, "Options", key.c_str(), "0", 20);
    if (bin == 0 && value == "0") {
      int gb = 0;
      if (!ReadDriveCapacityGB(&gb, &proposal)) {
        Box(this, "Please scan first!");
        return;
      }
    }
    bool proposed = false;
    if (static_cast<size_t>(bin) < proposal.size() && proposal[static_cast<size_t>(bin)] != 0) {
      value = platform::Format("%d", proposal[static_cast<size_t>(bin)]);
      proposed = true;
    }
    ui::Control* list = GetDlgItem(ListId(bin));
    if (!list) continue;
    int found = list->FindStringExact(-1, value);
    if (found != ui::kErr) {
      list->SetCurSel(found);
    } else if (!proposed) {
      m_strUnshown[static_cast<size_t>(bin)] = value;
    }
  }
  SaveBinLevels(true);
}

void CPropertyPage_BinLevel::OnSave() {
  int bins[kBins] = {};
  for (int bin = 0; bin < kBins; ++bin) bins[bin] = std::atoi(GetDlgItemText(ListId(bin)).c_str());
  if (IsDlgButtonChecked(kIdEnable)) {
    int gb = 0;
    if (!ReadDriveCapacityGB(&gb, nullptr)) {
      Box(this, "Please scan first!");
      return;
    }
    if (bins[0] > gb) {
      Box(this, platform::Format("Error : Bin1 Size(%d GB) > Device Size(%d GB)", bins[0], gb));
      return;
    }
  }
  for (int n = 1; n <= 8; ++n) {
    if (bins[n] != 0 && bins[n] >= bins[n - 1]) {
      Box(this, platform::Format("Error : Bin%d Capacity > Bin%d Capacity!", n + 1, n));
      return;
    }
  }
  EnableSaveButtons(false, true);
  SaveBinLevels();
  m_bEditing = false;
  if (ui::Control* edit = GetDlgItem(kIdEdit)) edit->EnableWindow(true);
  LoadBinLevels();
  EnableEditControls(false);
}

void CPropertyPage_BinLevel::SaveBinLevels(bool keepUnshown) {
  settings::ResetParamPaths();
  std::string target = g_CurrentFolder + "param.ini";
  if (std::FILE* f = platform::OpenFile(target, "ab")) std::fclose(f);
  if (!IsDlgButtonChecked(kIdEnable)) {
    driveini::WriteText(target, "Options", "ShowBinLevel", "0");
    return;
  }
  driveini::WriteText(target, "Options", "ShowBinLevel", "1");
  for (int bin = 0; bin < kBins; ++bin) {
    std::string key = platform::Format("SetBin%dCap", bin + 1);
    std::string shown = driveini::Trim(GetDlgItemText(ListId(bin)));
    // On a load, a stored value the list could not show, still at the list's "0", stays as
    // stored.
    if (keepUnshown && !m_strUnshown[static_cast<size_t>(bin)].empty() && shown == "0") continue;
    driveini::WriteText(target, "Options", key.c_str(), shown);
  }
}

void CPropertyPage_BinLevel::LayoutControls() {
  ui::Rect page = GetClientRect();
  bool small = page.height < 500 || page.width < 800;
  int margin = small ? 5 : 10;
  int spacing = small ? 5 : 8;
  int row = small ? 15 : 20;
  int tenth = std::max(page.width, 1) / 10;
  int left = tenth * 4;
  for (ui::Control* c : Controls()) c->SetFont(m_Font);
  int y = margin;
  auto place = [&](int id, int x, int width, int height) {
    if (ui::Control* c = GetDlgItem(id)) c->MoveWindow({x, y, width, height});
  };
  int showTop = y;
  y += row;
  place(kIdEnable, margin * 2, tenth, row);
  y += row + spacing;
  place(kIdShowGroup, margin, left, 0);
  if (ui::Control* c = GetDlgItem(kIdShowGroup))
    c->MoveWindow({margin, showTop, left, y - showTop});
  int binTop = y;
  y += row;
  place(kIdCapacityHeading, margin * 2 + tenth, tenth, row);
  y += row + spacing;
  for (int bin = 0; bin < kBins; ++bin) {
    place(LabelId(bin), margin * 2, tenth, row);
    place(ListId(bin), margin * 2 + tenth, tenth, row);
    place(UnitId(bin), margin * 3 + tenth * 2, tenth / 2, row);
    y += row + spacing;
  }
  if (ui::Control* c = GetDlgItem(kIdBinGroup)) c->MoveWindow({margin, binTop, left, y - binTop});
  int bx = left + margin * 2;
  if (ui::Control* c = GetDlgItem(kIdButtonGroup)) {
    c->MoveWindow({bx, margin, tenth * 2, row * 3 + spacing * 6 + row * 3});
  }
  int by = margin + row;
  for (int id : {kIdSave, kIdEdit, kIdCancel}) {
    if (ui::Control* c = GetDlgItem(id))
      c->MoveWindow({bx + margin, by, tenth * 2 - margin * 2, row + spacing});
    by += row + spacing * 2;
  }
}
