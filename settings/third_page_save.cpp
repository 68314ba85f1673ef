// The Set Param page: saving, the image choices and their checks.
#include <cstdlib>

#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/station_utils.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "settings/image_check.h"
#include "settings/third_page.h"
#include "ui/backend.h"

namespace settings {

namespace {

const int kFwLists[5] = {kIdcFw0, kIdcFw1, kIdcFw2, kIdcFw3, kIdcFw4};
const int kBurnFwLists[5] = {kIdcBurnFw0, kIdcBurnFw1, kIdcBurnFw2, kIdcBurnFw3, kIdcBurnFw4};

bool Scrambled() { return driveini::ReadInt(g_ParamIniPath, "Device Info", "STR_Bin_En", 0) == 0; }

}  // namespace

void CThirdPropertyPage::StartAnimation() {
  Show(kIdcCreateIni, false);
  Show(kIdcAnimation, true);
  ui::Control* anim = GetDlgItem(kIdcAnimation);
  anim->Open("278");
  anim->Play();
}

void CThirdPropertyPage::StopAnimation() {
  ui::Control* anim = GetDlgItem(kIdcAnimation);
  anim->Stop();
  anim->Open("");
  Show(kIdcAnimation, false);
  Show(kIdcCreateIni, true);
}

void CThirdPropertyPage::AbortWrite() {
  StopAnimation();
  EnableCommandButtons(true, true);
}

bool CThirdPropertyPage::CheckMpBinFile() {
  ImageCheckForm form = MpSaveCheckForm();
  form.scrambled = Scrambled();
  std::string message;
  if (CheckImageFile(m_strMpBinPath, form, &message)) return true;
  ui::MessageBox(this, message, "", ui::kMbOk);
  return false;
}

void CThirdPropertyPage::OnBnClickedLoadMpBin() {
  int checkName = driveini::ReadInt(kRUZeriSettingPath, "General Info", "CheckBinFileName", 1);
  EnableCommandButtons(true, false);
  std::string chosen;
  std::string fileName;
  if (ChooseImageFile(this, "", &chosen, &fileName)) {
    m_strMpBinPath = chosen;
    SetDlgItemText(kIdcMpBin, chosen);
  }
  std::string message;
  bool ok = true;
  if (checkName == 1 && !ImageNameMatches(fileName, 'C')) {
    message =
        platform::Format("File Name is not correct !!\nMP BIN File: %s", m_strMpBinPath.c_str());
    ok = false;
  }
  if (ok) {
    ImageCheckForm form = MpLoadForm();
    form.scrambled = Scrambled();
    form.requireU = m_bUMarkRequired;
    ok = CheckImageFile(m_strMpBinPath, form, &message);
  }
  if (!ok) {
    ui::MessageBox(this, message, "", ui::kMbOk);
    SetDlgItemText(kIdcMpBin, "");
    m_strMpBinPath.clear();
    EnableCommandButtons(false, false);
    return;
  }
  BuildFlashList(m_strMpBinPath, true, "");
  EnableCommandButtons(true, false);
}

void CThirdPropertyPage::OnBnClickedLoadBurnInBin() {
  int checkName = driveini::ReadInt(kRUZeriSettingPath, "General Info", "CheckBinFileName", 1);
  EnableCommandButtons(true, false);
  std::string chosen;
  std::string fileName;
  if (ChooseImageFile(this, "", &chosen, &fileName)) {
    m_strBurnInBinPath = chosen;
    SetDlgItemText(kIdcBurnInBin, chosen);
  }
  std::string message;
  bool ok = true;
  if (checkName == 1 && !ImageNameMatches(fileName, 'T')) {
    message = platform::Format("File Name is not correct !!\nMP BIN File: %s",
                               m_strBurnInBinPath.c_str());
    ok = false;
  }
  if (ok) {
    ImageCheckForm form = BurnInLoadForm();
    form.scrambled = Scrambled();
    form.requireRdt = m_bRdtMarkRequired;
    ok = CheckImageFile(m_strBurnInBinPath, form, &message);
  }
  if (!ok) {
    ui::MessageBox(this, message, "", ui::kMbOk);
    SetDlgItemText(kIdcBurnInBin, "");
    m_strBurnInBinPath.clear();
    EnableCommandButtons(false, false);
  }
}

bool CThirdPropertyPage::RunSave(bool saveAs) {
  std::string remembered = platform::CurrentFolder();
  if (saveAs) {
    ui::FileDialogRequest request;
    request.open = false;
    request.defaultExt = "ini";
    request.filter = "(*.ini)|*.ini||";
    request.initialDir = remembered;
    request.flags = ui::kOfnHideReadOnly | ui::kOfnOverwritePrompt | ui::kOfnNoChangeDir;
    std::string chosen;
    if (!ui::FileDialog(this, request, &chosen)) return false;
    SetDlgItemText(kIdcPath, chosen);
  }
  const std::string path = driveini::Trim(GetDlgItemText(kIdcPath));
  if (!CheckMpBinFile()) return false;
  if (Checked(kIdcCeEnable) && !Checked(kIdcCe0)) {
    ui::MessageBox(this, "CH0 CE0 should be checked!!!", "", ui::kMbOk);
    return false;
  }
  int64_t sum = 0;
  if (Checked(kIdcTestingCycle)) sum += std::atoi(driveini::Trim(GetDlgItemText(kIdcLoop)).c_str());
  if (Checked(kIdcSlcTestingCycle)) {
    sum += std::atoi(driveini::Trim(GetDlgItemText(kIdcLoopSlc)).c_str());
  }
  if (static_cast<uint32_t>(sum) > 30) {
    ui::MessageBox(this, "RDT Loop > 30!!!", "", ui::kMbOk);
    return false;
  }
  ClearMessages();
  AddMessage("Create param.ini file now ...");
  StartAnimation();
  EnableCommandButtons(false, true);

  m_strWorkingOrder = driveini::Trim(GetDlgItemText(kIdcWorkingOrder));
  m_strModelName = driveini::Trim(GetDlgItemText(kIdcModelName));
  m_sn.start = driveini::Trim(GetDlgItemText(kIdcStartSerial));
  SelectEntry(kIdcController, 0);
  m_strControllerType = "ZN7408";
  m_bRdtMarkRequired = true;
  m_nBurnInMark = Checked(kIdcCheckBurnInMark) ? 1 : 0;
  m_nSetSsdSizeGb = 0;
  if (Checked(kIdcSetSsdSize)) {
    m_nSetSsdSizeGb =
        static_cast<uint32_t>(std::atoi(driveini::Trim(GetDlgItemText(kIdcSsdSize)).c_str()));
  }
  m_nDdrSize =
      static_cast<uint32_t>(std::atoi(driveini::Trim(GetDlgItemText(kIdcDdrSize)).c_str()));
  const std::string runPath = g_ParamIniPath;
  if (saveAs) {
    // The keys the page does not write keep the run-time values. A failed copy of an existing
    // run-time file would leave the chosen file (and then .\param.ini) with the page's keys only.
    if (platform::FileExists(runPath) && !platform::CopyFile(runPath, path, false)) {
      AbortWrite();
      ClearMessages();
      ui::MessageBox(this, "Copy " + runPath + " to " + path + " failed !!!", "", ui::kMbOk);
      AddMessage("Copy " + runPath + " to " + path + " failed !!!");
      return false;
    }
  }
  if (!WriteParamFile()) {
    // Nothing was written: stay editing, as after a Create Ini abort.
    AbortWrite();
    ClearMessages();
    return false;
  }
  StopAnimation();
  if (Checked(kIdcOpenConfig)) ui::ShellOpen(path, "open");
  ClearMessages();
  bool copy = saveAs || !platform::EqualsNoCase(path, g_CurrentFolder + "param.ini");
  if (copy && !platform::CopyFile(path, runPath, false)) {
    std::string text = "Copy " + path + " to " + runPath + " failed !!!";
    ui::MessageBox(this, text, "", ui::kMbOk);
    AddMessage(text);
  } else {
    AddMessage("Create config. ini file OK.");
  }
  m_bExitConfirmed = true;
  m_bEditing = false;
  for (int id : {kIdcSave, kIdcSaveAs, kIdcCreateIni, kIdcCancel, kIdcStation, kIdsStation}) {
    Enable(id, false);
  }
  Enable(kIdcEdit, true);
  LoadSettings();
  EnableCommandButtons(false, true);
  SaveSmartIdChecks();
  return true;
}

void CThirdPropertyPage::OnBnClickedSave() { RunSave(false); }
void CThirdPropertyPage::OnBnClickedSaveCopy() { RunSave(true); }

}  // namespace settings
