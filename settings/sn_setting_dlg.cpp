#include "settings/sn_setting_dlg.h"

#include <cstdlib>
#include <ctime>

#include "drive/ini_access.h"
#include "drive/sn_store_path.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "settings/access_lock.h"
#include "settings/captions.h"
#include "settings/sn_barcode_dlg.h"
#include "ui/backend.h"

namespace {

using platform::Format;

const char* const kDateTypes[] = {"YYYYMMDD", "YYMMDD", "YMDD", "YYYYMM", "YYMM", "YYYYWW", "YYWW"};
const int kDateWidths[] = {8, 6, 4, 6, 4, 6, 4};

const std::vector<settings::CaptionKey>& CaptionKeys() {
  static const std::vector<settings::CaptionKey> keys = {
      {CSNSettingDlg::kIdUsingBarCode, "IDC_CHECK_UsingBarcode"},
      {CSNSettingDlg::kIdBarCodeSet, "IDC_BTN_BarCodeSet"},
      {CSNSettingDlg::kIdLengthLabel, "IDC_STATIC_SN_LEN"},
      {CSNSettingDlg::kIdBeginLabel, "IDC_STATIC_SN_START"},
      {CSNSettingDlg::kIdEndLabel, "IDC_STATIC_SN_END"},
      {CSNSettingDlg::kIdMaskLabel, "IDC_STATIC_SN_MASK"},
      {CSNSettingDlg::kIdDate, "IDC_CHECK_DATE"},
      {CSNSettingDlg::kIdDatePosLabel, "IDC_STATIC_SN_DATE_POS"},
      {CSNSettingDlg::kIdModelLabel, "IDC_STATIC_SN_MODELNAME"},
      {CSNSettingDlg::kIdFwLabel, "IDC_STATIC_SN_FWNAME"},
      {CSNSettingDlg::kIdOkButton, "IDC_BTN_SN_OK"},
      {CSNSettingDlg::kIdCancelButton, "IDC_BTN_SN_CANCEL"},
  };
  return keys;
}

std::string Trim(const std::string& text) { return driveini::Trim(text); }

// The digit field as a number; fields over ten digits as a high and a low part.
void FieldParts(const std::string& digits, double* high, double* low) {
  if (digits.size() <= 10) {
    *high = 0;
    *low = std::strtod(digits.c_str(), nullptr);
    return;
  }
  size_t cut = digits.size() - 10;
  *high = std::strtod(digits.substr(0, cut).c_str(), nullptr);
  *low = std::strtod(digits.substr(cut).c_str(), nullptr);
}

}  // namespace

CSNSettingDlg::CSNSettingDlg(ui::Window* /*parent*/) : ui::Dialog(DialogTemplate(), "SN Setting") {}

std::vector<ui::ControlTemplate> CSNSettingDlg::DialogTemplate() {
  using ui::ControlKind;
  return {
      {kIdUsingBarCode, ControlKind::kCheckBox, "Using BarCode", {10, 10, 140, 20}},
      {kIdBarCodeSet, ControlKind::kButton, "SN Set (BarCode)", {160, 8, 140, 24}},
      {kIdLengthLabel, ControlKind::kStatic, "SN Length :", {10, 42, 110, 20}},
      {kIdLength, ControlKind::kCombo, "", {120, 40, 80, 200}},
      {kIdBeginLabel, ControlKind::kStatic, "Begin Serial  :", {10, 70, 110, 20}},
      {kIdBegin, ControlKind::kEdit, "", {120, 68, 220, 22}},
      {kIdBeginCount, ControlKind::kStatic, "0", {350, 70, 40, 20}},
      {kIdEndLabel, ControlKind::kStatic, "End Serial  :", {10, 98, 110, 20}},
      {kIdEnd, ControlKind::kEdit, "", {120, 96, 220, 22}},
      {kIdEndCount, ControlKind::kStatic, "0", {350, 98, 40, 20}},
      {kIdMaskLabel, ControlKind::kStatic, "Serial Mask :", {10, 126, 110, 20}},
      {kIdMask, ControlKind::kEdit, "", {120, 124, 220, 22}},
      {kIdMaskCount, ControlKind::kStatic, "0", {350, 126, 40, 20}},
      {kIdDate, ControlKind::kCheckBox, "Date :", {10, 154, 100, 20}},
      {kIdDateType, ControlKind::kDropList, "", {120, 152, 120, 200}},
      {kIdDateCode, ControlKind::kStatic, "", {250, 154, 140, 20}},
      {kIdDatePosLabel,
       ControlKind::kStatic,
       "Start Date Pos :",
       {10, 182, 110, 20},
       ui::kStyleHidden},
      {kIdDatePos, ControlKind::kEdit, "", {120, 180, 60, 22}, ui::kStyleHidden | ui::kStyleDigits},
      {kIdModelLabel, ControlKind::kStatic, "Model Name  :", {10, 210, 110, 20}},
      {kIdModel, ControlKind::kEdit, "", {120, 208, 220, 22}},
      {kIdModelCount, ControlKind::kStatic, "0", {350, 210, 40, 20}},
      {kIdFwLabel, ControlKind::kStatic, "FW Name  :", {10, 238, 110, 20}},
      {kIdFw, ControlKind::kEdit, "", {120, 236, 120, 22}},
      {kIdUnlock, ControlKind::kButton, "...", {250, 236, 40, 22}},
      {kIdOkButton, ControlKind::kButton, "OK", {200, 272, 90, 26}, ui::kStyleDefaultButton},
      {kIdCancelButton, ControlKind::kButton, "Cancel", {300, 272, 90, 26}},
  };
}

bool CSNSettingDlg::HandleEvent(int id, ui::Event event) {
  using ui::Event;
  if (event == Event::kClicked) {
    switch (id) {
      case kIdOkButton:
        OnOK();
        return true;
      case kIdCancelButton:
        OnBnClickedCancel();
        return true;
      case kIdUsingBarCode:
        OnUsingBarCode();
        return true;
      case kIdBarCodeSet:
        OnBnClickedSnSetBarCode();
        return true;
      case kIdUnlock:
        OnUnlock();
        return true;
      default:
        break;
    }
  }
  if (event == Event::kSelChange && id == kIdLength) {
    OnCbnSelchangeSnLength();
    return true;
  }
  if (event == Event::kSelChange && id == kIdDateType) {
    MakeDateCode();
    return true;
  }
  if (event == Event::kChange) {
    switch (id) {
      case kIdMask:
        OnEnChangeSerialMask();
        return true;
      case kIdBegin:
        OnEnChangeBeginSerial();
        return true;
      case kIdEnd:
        OnEnChangeEndSerial();
        return true;
      case kIdModel:
        OnEnChangeModelName();
        return true;
      default:
        break;
    }
  }
  return ui::Dialog::HandleEvent(id, event);
}

std::string CSNSettingDlg::LoadCaption(int id) {
  std::string text = settings::ReadCaption("SN Setting", id, CaptionKeys());
  SetDlgItemText(id, text);
  return text;
}

int CSNSettingDlg::SelectedLength() const {
  ui::Control* list = GetDlgItem(kIdLength);
  int sel = list ? list->GetCurSel() : ui::kErr;
  // A typed length that is no item counts as no selection.
  if (list && sel != ui::kErr && list->GetLBText(sel) != list->GetWindowText()) sel = ui::kErr;
  return sel + 12;
}

void CSNSettingDlg::ShowLength(int countId, int editId) {
  SetDlgItemText(countId, Format("%d", static_cast<int>(Trim(GetDlgItemText(editId)).size())));
}

bool CSNSettingDlg::OnInitDialog() {
  for (int id : {kIdLengthLabel, kIdBeginLabel, kIdEndLabel, kIdMaskLabel, kIdDate, kIdOkButton,
                 kIdCancelButton, kIdDatePosLabel, kIdUsingBarCode, kIdBarCodeSet, kIdModelLabel,
                 kIdFwLabel}) {
    LoadCaption(id);
  }
  ui::Control* length = GetDlgItem(kIdLength);
  for (int n = 12; n <= 20; ++n) length->AddString(Format("%d", n));
  int item = (m_nLength >= 12 && m_nLength <= 20) ? m_nLength - 12 : 8;
  length->SetCurSel(item);
  length->SetWindowText(length->GetLBText(item));
  for (int id : {kIdBegin, kIdEnd, kIdMask}) GetDlgItem(id)->SetLimitText(item + 12);
  ui::Control* dates = GetDlgItem(kIdDateType);
  for (const char* t : kDateTypes) dates->AddString(t);
  dates->SetCurSel(m_nDateType >= 0 && m_nDateType <= 6 ? m_nDateType : 0);
  CheckDlgButton(kIdDate, m_bDateUsed ? 1 : 0);
  SetDlgItemText(kIdBegin, m_strBegin);
  SetDlgItemText(kIdEnd, m_strEnd);
  SetDlgItemText(kIdMask, m_strMask);
  GetDlgItem(kIdModel)->SetLimitText(40);
  SetDlgItemText(kIdModel, m_strModelName);
  for (int id : {kIdModelLabel, kIdModel, kIdModelCount}) {
    GetDlgItem(id)->ShowWindow(m_bShowModelName);
  }
  GetDlgItem(kIdFw)->SetLimitText(8);
  SetDlgItemText(kIdFw, m_strFwName);
  for (int id : {kIdFwLabel, kIdFw, kIdUnlock}) GetDlgItem(id)->ShowWindow(m_bShowFwName);
  if (m_bShowFwName) {
    GetDlgItem(kIdFwLabel)->EnableWindow(false);
    GetDlgItem(kIdFw)->EnableWindow(false);
  }
  std::string store = SnStorePath();
  bool barCode = driveini::ReadTrimmed(store, "Options", "UseBarCode", "", 20) == "1";
  CheckDlgButton(kIdUsingBarCode, barCode ? 1 : 0);
  driveini::WriteText(store, "Options", "UseBarCode", barCode ? "1" : "0");
  EnableRuleControls(barCode);
  MakeDateCode();
  OnCbnSelchangeSnLength();
  for (auto [count, edit] :
       {std::pair{kIdBeginCount, kIdBegin}, std::pair{kIdEndCount, kIdEnd},
        std::pair{kIdMaskCount, kIdMask}, std::pair{kIdModelCount, kIdModel}}) {
    ShowLength(count, edit);
  }
  return true;
}

void CSNSettingDlg::EnableRuleControls(bool barCode) {
  GetDlgItem(kIdBarCodeSet)->EnableWindow(barCode);
  for (int id : {kIdLength, kIdDateType, kIdBegin, kIdEnd, kIdMask, kIdDatePos, kIdLengthLabel,
                 kIdBeginLabel, kIdEndLabel, kIdMaskLabel, kIdDatePosLabel, kIdDate, kIdBeginCount,
                 kIdEndCount, kIdMaskCount, kIdDateCode}) {
    if (ui::Control* c = GetDlgItem(id)) c->EnableWindow(!barCode);
  }
}

void CSNSettingDlg::OnCbnSelchangeSnLength() {
  int length = SelectedLength();
  if (length < 12) return;
  for (int id : {kIdBegin, kIdEnd, kIdMask}) {
    ui::Control* edit = GetDlgItem(id);
    edit->SetLimitText(length);
    std::string text = edit->GetWindowText();
    if (static_cast<int>(text.size()) < length) {
      text.append(static_cast<size_t>(length) - text.size(), id == kIdMask ? '#' : '0');
    } else {
      text.resize(static_cast<size_t>(length));
    }
    edit->SetWindowText(text);
  }
  OnEnChangeSerialMask();
  ShowLength(kIdBeginCount, kIdBegin);
  ShowLength(kIdEndCount, kIdEnd);
}

void CSNSettingDlg::OnEnChangeSerialMask() {
  std::string mask = Trim(GetDlgItemText(kIdMask));
  SetDlgItemText(kIdMaskCount, Format("%d", static_cast<int>(mask.size())));
  std::string prefix = mask.substr(0, mask.find('#'));
  if (prefix.empty()) return;
  for (int id : {kIdBegin, kIdEnd}) {
    std::string text = GetDlgItemText(id);
    std::string replaced = prefix + (text.size() > prefix.size() ? text.substr(prefix.size()) : "");
    if (replaced != text) SetDlgItemText(id, replaced);
  }
  ShowLength(kIdBeginCount, kIdBegin);
  ShowLength(kIdEndCount, kIdEnd);
}

void CSNSettingDlg::OnEnChangeBeginSerial() { ShowLength(kIdBeginCount, kIdBegin); }
void CSNSettingDlg::OnEnChangeEndSerial() { ShowLength(kIdEndCount, kIdEnd); }
void CSNSettingDlg::OnEnChangeModelName() { ShowLength(kIdModelCount, kIdModel); }

std::string CSNSettingDlg::DateCode(int type, const platform::SystemTime& utc, int week) {
  static const char kMonths[] = "0123456789ABCDEF";
  int y = utc.wYear, m = utc.wMonth, d = utc.wDay;
  std::string w = Format("%02d", week);
  switch (type) {
    case 0:
      return Format("%04d%02d%02d", y, m, d);
    case 1:
      return Format("%02d%02d%02d", y - 2000, m, d);
    case 2:
      return Format("%d%c%02d", y % 10, kMonths[m & 0x0F], d);
    case 3:
      return Format("%04d%02d", y, m);
    case 4:
      return Format("%02d%02d", y - 2000, m);
    case 5:
      return Format("%04d%s", y, w.c_str());
    case 6:
      return Format("%02d%s", y - 2000, w.c_str());
    default:
      return std::string();
  }
}

std::string CSNSettingDlg::DateCodeToday(int type) {
  platform::SystemTime utc{};
  platform::GetSystemTime(&utc);
  time_t now = static_cast<time_t>(platform::UnixTime());
  struct tm local {};
  localtime_r(&now, &local);
  char week[8];
  std::strftime(week, sizeof(week), "%W", &local);
  return DateCode(type, utc, std::atoi(week));
}

void CSNSettingDlg::MakeDateCode() {
  SetDlgItemText(kIdDateCode, DateCodeToday(GetDlgItem(kIdDateType)->GetCurSel()));
}

void CSNSettingDlg::OnUsingBarCode() {
  bool barCode = IsDlgButtonChecked(kIdUsingBarCode);
  driveini::WriteText(SnStorePath(), "Options", "UseBarCode", barCode ? "1" : "0");
  EnableRuleControls(barCode);
}

void CSNSettingDlg::OnBnClickedSnSetBarCode() {
  CSNSettingBarCodeDlg dialog(this);
  dialog.DoModal(this);
}

void CSNSettingDlg::OnUnlock() {
  bool unlocked = settings::BeginProtectedEdit(this, false);
  GetDlgItem(kIdFwLabel)->EnableWindow(unlocked);
  GetDlgItem(kIdFw)->EnableWindow(unlocked);
}

void CSNSettingDlg::OnOK() {
  auto refuse = [&](const std::string& text) {
    ui::MessageBox(this, text, ui::AppTitle(), ui::kMbOk);
  };
  std::string model = GetDlgItemText(kIdModel);
  if (model.find_first_of("/\\*%") != std::string::npos) {
    refuse("Model can't have \\ / * %");
    return;
  }
  size_t length = static_cast<size_t>(SelectedLength());
  std::string begin = GetDlgItemText(kIdBegin);
  std::string end = GetDlgItemText(kIdEnd);
  std::string maskText = GetDlgItemText(kIdMask);
  if (begin.size() != length) return refuse("Start Length error!");
  if (end.size() != length) return refuse("End Length error!");
  if (maskText.size() != length) return refuse("Mask Length error!");
  std::string mask = Trim(maskText);
  size_t m = mask.size();
  size_t p = std::min(mask.find('#'), m);
  auto digitsAt = [&](const std::string& serial) {
    for (size_t i = p; i < m; ++i) {
      if (i >= serial.size() || !std::isdigit(static_cast<unsigned char>(serial[i]))) return false;
    }
    return true;
  };
  if (!digitsAt(begin)) return refuse("Start SN error!");
  if (!digitsAt(end)) return refuse("End SN error!");
  double bh = 0, bl = 0, eh = 0, el = 0;
  FieldParts(begin.substr(p, m - p), &bh, &bl);
  FieldParts(end.substr(p, m - p), &eh, &el);
  if (!(bh < eh || (bh == eh && bl < el))) return refuse("End SN error!");
  int type = GetDlgItem(kIdDateType)->GetCurSel();
  if (IsDlgButtonChecked(kIdDate) && !IsDlgButtonChecked(kIdUsingBarCode)) {
    if (type < 0 || type > 6) return refuse("Date type error!");
    size_t w = static_cast<size_t>(kDateWidths[type]);
    if (maskText.size() < w || !platform::EqualsNoCase(maskText.substr(0, w), kDateTypes[type])) {
      return refuse("Date Pos or Type Error!");
    }
  }
  m_nLength = static_cast<int>(length);
  m_bDateUsed = IsDlgButtonChecked(kIdDate);
  m_nDateType = type;
  m_strBegin = begin;
  m_strEnd = end;
  m_strMask = maskText;
  m_strModelName = model;
  m_strFwName = GetDlgItemText(kIdFw);
  driveini::WriteText(SnStorePath(), "General Info", "SN_Overflow", "0");
  EndDialog(ui::kIdOk);
}

void CSNSettingDlg::OnBnClickedCancel() { EndDialog(ui::kIdCancel); }

bool EditSnRule(ui::Window* owner, SnRule* rule) {
  CSNSettingDlg dialog(owner);
  dialog.m_nLength = rule->length;
  dialog.m_strBegin = rule->start;
  dialog.m_strEnd = rule->end;
  dialog.m_strMask = rule->mask;
  dialog.m_bDateUsed = rule->addDate;
  dialog.m_nDateType = rule->dateType;
  if (dialog.DoModal(owner) != ui::kIdOk) return false;
  rule->length = dialog.m_nLength;
  rule->start = dialog.m_strBegin;
  rule->end = dialog.m_strEnd;
  rule->mask = dialog.m_strMask;
  rule->addDate = dialog.m_bDateUsed;
  rule->dateType = dialog.m_nDateType;
  return true;
}
