#include "viewers/error_code_list_dlg.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/file_ops.h"
#include "ui/backend.h"

namespace {

// Where the screen has room the list is this large: the delivered list's longest description and
// remarks whole at the dialog font (about 6 pixels a character).
constexpr int kWantedListWidth = 1120;
constexpr int kWantedListHeight = 800;
constexpr int kTemplateListWidth = 600;
constexpr int kMargin = 10;
// The screen width a dialog's borders and margins take besides its list.
constexpr int kWidthBesideList = 4 * kMargin;

std::string TrimField(const std::string& text) {
  size_t b = text.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return std::string();
  size_t e = text.find_last_not_of(" \t\r\n");
  return text.substr(b, e - b + 1);
}

}  // namespace

CErrorCodeListDlg::CErrorCodeListDlg() : ui::Dialog(DialogTemplate(), "Error Code List") {}

std::vector<ui::ControlTemplate> CErrorCodeListDlg::DialogTemplate() {
  return {
      {kIdList, ui::ControlKind::kReportList, "", {10, 10, 600, 380}, ui::kStyleNone},
      {ui::kIdCancel, ui::ControlKind::kButton, "Cancel", {530, 400, 80, 26}, ui::kStyleNone},
  };
}

void CErrorCodeListDlg::BeforeCreateWindow() {
  ui::Backend* b = ui::GetBackend();
  ui::Rect area = b ? b->WorkArea() : ui::Rect{0, 0, 1280, 1024};
  int width = std::clamp(area.width - kWidthBesideList, kTemplateListWidth, kWantedListWidth);
  ui::Control* list = GetDlgItem(kIdList);
  ui::Control* cancel = GetDlgItem(ui::kIdCancel);
  if (list && cancel) {
    list->MoveWindow(ui::Rect{kMargin, kMargin, width, kWantedListHeight});
    ui::Rect button = cancel->GetWindowRect();
    cancel->MoveWindow(ui::Rect{kMargin + width - button.width, 2 * kMargin + kWantedListHeight,
                                button.width, button.height});
  }
  // A screen lower than that shortens the list.
  ui::Dialog::BeforeCreateWindow();
}

bool CErrorCodeListDlg::OnInitDialog() {
  InitList();
  LoadErrorCodeList();
  return true;
}

void CErrorCodeListDlg::InitList() {
  ui::Control* list = GetDlgItem(kIdList);
  if (!list) return;
  int unit = list->GetWindowRect().width / 10;
  list->DeleteAllItems();
  // The dialog is built anew for every showing, so its list has no columns yet.
  if (list->GetColumnCount() == 0) {
    list->InsertColumn(0, "Code", unit);
    list->InsertColumn(1, "Description", unit * 6);
    list->InsertColumn(2, "Other", unit * 3);
  }
}

void CErrorCodeListDlg::LoadErrorCodeList() {
  ui::Control* list = GetDlgItem(kIdList);
  if (!list || !platform::FileExists(kListPath)) return;
  platform::UniqueFile file(platform::OpenFile(kListPath, "rb"));
  if (!file) return;
  char piece[255];
  int row = 0;
  // Pieces of at most 254 bytes: a longer line gives several rows.
  while (std::fgets(piece, sizeof(piece), file.get()) != nullptr) {
    std::string line(piece);
    int at = list->InsertItem(row, GetField(line, '\t', 0));
    list->SetItemText(at, 1, GetField(line, '\t', 1));
    list->SetItemText(at, 2, GetField(line, '\t', 2));
    ++row;
  }
}

void CErrorCodeListDlg::OnCancel() {
  if (ui::Control* list = GetDlgItem(kIdList)) list->DeleteAllItems();
  ui::Dialog::OnCancel();
}

std::string CErrorCodeListDlg::GetField(const std::string& line, char separator, int index) {
  if (index < 0 || line.find(separator) == std::string::npos) return std::string();
  std::vector<std::string> fields;
  size_t begin = 0;
  for (size_t at = line.find(separator); at != std::string::npos;
       at = line.find(separator, begin)) {
    fields.push_back(line.substr(begin, at - begin));
    begin = at + 1;
  }
  fields.push_back(line.substr(begin));
  if (static_cast<size_t>(index) >= fields.size()) return std::string();
  return TrimField(fields[static_cast<size_t>(index)]);
}
