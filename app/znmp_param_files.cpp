// The parameter-file list and the setting controls, in the form the page needs while it starts:
// the working folder's parameter files listed, the lock applied to the setting combos.
// Narrowing the list by flash ID and class, applying a chosen file and storing the class and
// capacity choices come with the page's setting controls.
#include <string>

#include "app/znmp_page.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/station_utils.h"
#include "platform/file_ops.h"
#include "platform/paths.h"

using namespace znmp;

void CPropertyPage_ZNMP::BuildParamFileList() {
  m_IniFileList.clear();
  for (const platform::FoundFile& f : platform::FindFiles(".\\*.ini")) {
    if (f.isDirectory) continue;
    if (platform::EqualsNoCase(f.name, "param.ini") ||
        platform::EqualsNoCase(f.name, "paramFDB.ini")) {
      continue;
    }
    m_IniFileList.push_back(f.name);
  }
  ui::Control* combo = GetDlgItem(kIdIniFile);
  if (!combo) return;
  combo->ResetContent();
  m_nIniFileCount = static_cast<int>(m_IniFileList.size());
  for (const std::string& name : m_IniFileList) combo->AddString(name);
  if (combo->GetCount() > 0) combo->SetCurSel(0);
}

void CPropertyPage_ZNMP::OnCbnSelchangeIniFile() {
  // Without a chosen file nothing is copied; the runs read the two fixed paths in any case.
  g_ParamIniPath = ".\\param.ini";
  g_ParamFDBIniPath = ".\\paramFDB.ini";
}

void CPropertyPage_ZNMP::OnBnClickedLock() {
  ui::Control* lockBox = GetDlgItem(kIdLock);
  ui::Control* station = GetDlgItem(kIdStation);
  if (!lockBox) return;
  if (lockBox->GetCheck() == 0 && station && !station->IsWindowEnabled()) {
    // Unlocking a locked page needs the access code when one is set; its dialog comes with the
    // settings editors, so until then a page with a code stays locked.
    std::string code =
        driveini::ReadTrimmed(kRUZeriSettingPath, "OP Setting", "INIPassword", "", 10);
    if (!code.empty()) {
      lockBox->SetCheck(1);
      return;
    }
  }
  bool locked = lockBox->GetCheck() != 0;
  if (ui::Control* c = GetDlgItem(kIdIniFile)) c->EnableWindow(false);
  driveini::WriteText(kRUZeriSettingPath, "General Info", "LockIniFile", locked ? "1" : "0");
  for (int id : {kIdStation, kIdCapacity, kIdClass}) {
    if (ui::Control* c = GetDlgItem(id)) c->EnableWindow(!locked);
  }
}

void CPropertyPage_ZNMP::OnCbnSelchangeClass() {
  BuildParamFileList();
  OnCbnSelchangeIniFile();
}

void CPropertyPage_ZNMP::OnCbnSelchangeCapacity() {}

void CPropertyPage_ZNMP::RegisterDiskNotification() {
  // The UI layer delivers disk arrivals and removals to every window; the page only notes that
  // it wants them.
  m_bDiskNotification = 1;
}
