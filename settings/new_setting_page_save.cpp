// The Set Param(new) page: the checks before saving, the writer, and the two image "Load"s.
#include <cstdio>
#include <cstdlib>

#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/sn_store_path.h"
#include "drive/station_utils.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "settings/flash_list.h"
#include "settings/image_check.h"
#include "settings/new_setting_lists.h"
#include "settings/new_setting_page.h"
#include "settings/parameter_files.h"
#include "ui/backend.h"

using namespace newsetting;

namespace {

int Box(ui::Window* owner, const std::string& text) {
  return ui::MessageBox(owner, text, ui::AppTitle(), ui::kMbOk);
}

std::string Num(int value) { return platform::Format("%d", value); }

}  // namespace

// ---- Save

void CPropertyPage_NewSetting::OnSave() {
  const std::string model = GetDlgItemText(kIdModelName);
  if (model.find_first_of("/\\*%") != std::string::npos) {
    Box(this, "Model can't have \\ / * %");
    return;
  }
  if (Checked(kIdCeEnable) && !Checked(CeBoxId(0))) {
    Box(this, "CH0 CE0 should be checked!!!");
    return;
  }
  int loops = 0;
  if (Checked(kIdXlcLoop)) loops += std::atoi(driveini::Trim(GetDlgItemText(kIdXlcCycle)).c_str());
  if (Checked(kIdSlcLoop)) loops += std::atoi(driveini::Trim(GetDlgItemText(kIdSlcCycle)).c_str());
  if (static_cast<unsigned>(loops) > 30u) {
    Box(this, "RDT Loop > 30!!!");
    return;
  }
  // A typed text the list does not hold would be written as selection -1 (a scan limit of 0 %).
  struct Listed {
    int id;
    const char* label;
    bool written;
  } const listed[] = {
      {kIdMaxBad, "Max Bad Block %", true},
      {kIdPretest, "Pretest", true},
      {kIdFlashIf, "Flash IF",
       driveini::ReadInt(kRUZeriSettingPath, "OP Setting", "ShowClkInterface", 0) != 0}};
  for (const Listed& l : listed) {
    ui::Control* c = GetDlgItem(l.id);
    if (!l.written || !c) continue;
    std::string typed = GetDlgItemText(l.id);
    int found = c->FindStringExact(-1, typed);
    if (found == ui::kErr) {
      Box(this, platform::Format("%s: \"%s\" is not in the list!!", l.label, typed.c_str()));
      return;
    }
    c->SetCurSel(found);
  }
  EnableSaveButtons(false, true);
  WriteParamFile();
  std::string product =
      driveini::ReadTrimmed(kRUZeriSettingPath, "General Info", "IniFilePath", "", 260);
  if (!product.empty() && (settings::SameFile(product, ".\\param.ini") ||
                           settings::SameFile(product, ".\\paramFDB.ini"))) {
    // Copying .\paramFDB.ini onto param.ini would drop every param.ini key.
    Box(this, "IniFilePath is " + product + ": .\\paramFDB.ini is not copied onto it.");
  } else if (!product.empty() && !platform::CopyFile(".\\paramFDB.ini", product, false)) {
    // The product file would silently keep its old settings.
    Box(this, "Copy .\\paramFDB.ini to " + product + " failed !!!");
  }
  m_bEditing = false;
  EnableSaveButtons(false, false);
  Enable(kIdEdit, true);
  LoadParam();
  EnableSaveButtons(false, true);
}

void CPropertyPage_NewSetting::WriteParamFile() {
  const std::string target = settings::CurrentFolderParamIni();
  settings::ResetParamPaths();
  if (std::FILE* f = platform::OpenFile(target, "ab")) std::fclose(f);
  const std::string fdb = g_ParamFDBIniPath;
  auto put = [&](const std::string& file, const char* section, const char* key,
                 const std::string& value) { driveini::WriteText(file, section, key, value); };
  auto box = [&](int id) { return Num(Checked(id) ? 1 : 0); };
  auto text = [&](int id) { return driveini::Trim(GetDlgItemText(id)); };
  // A typed text that is one of the entries selects it; anything else selects the first entry.
  auto lookUp = [&](int id) {
    ui::Control* c = GetDlgItem(id);
    int found = c->FindStringExact(-1, GetDlgItemText(id));
    c->SetCurSel(found == ui::kErr ? 0 : found);
    return c->GetCurSel();
  };
  auto selectedText = [&](int id) {
    ui::Control* c = GetDlgItem(id);
    return c->GetLBText(c->GetCurSel());
  };

  put(target, "Device Info", "ISP_MPBINCode", text(kIdMpBin));
  put(target, "Device Info", "ISP_RDTBINCode", text(kIdRdtBin));
  put(target, "Options", "Pretest", Num(Sel(kIdPretest)));
  if (driveini::ReadInt(kRUZeriSettingPath, "OP Setting", "ShowClkInterface", 0) != 0) {
    int flashIf = Sel(kIdFlashIf);
    put(fdb, "Options", "EnableToggle2", Num(flashIf));
    put(fdb, "Options", "RDTClock", flashIf != 0 ? selectedText(kIdRdtClock) : "0");
    put(fdb, "Options", "MPClock", flashIf != 0 ? selectedText(kIdMpClock) : "0");
    put(fdb, "Flash Info", "Flash Write Clock", selectedText(kIdWriteClock));
  }
  // A stored board type the list cannot show (6 to 15) stays as it is.
  if (Sel(kIdBoardType) != ui::kErr) {
    put(target, "Device Info", "MP_BoardType", Num(Sel(kIdBoardType)));
  }
  std::string model = text(kIdModelName);
  put(target, "General Info", "ModelName", model.empty() ? "SATA SSD" : model);
  put(target, "Options", "Set Firmware Name", "");
  if (!text(kIdFwName).empty()) put(target, "Options", "Set Firmware Name", text(kIdFwName));
  put(target, "Options", "VendorInfo", "");
  if (!text(kIdVendorInfo).empty()) put(target, "Options", "VendorInfo", text(kIdVendorInfo));

  std::string cache = text(kIdCacheSize);
  if (cache == "Default") cache = "0";
  if (cache == "Optimize") cache = "1";
  put(fdb, "Options", "SetCacheSize", cache);

  if (m_strSnStart.empty()) {
    m_strSnStart = "00000000000000000001";
    m_strSnEnd = "99999999999999999999";
    m_strSnMask = "####################";
    m_nSnLength = 20;
    m_bSnAddDate = false;
  }
  const std::string store = SnStorePath();
  put(store, "General Info", "SerialNum", m_strSnStart);
  put(store, "General Info", "SerialNumEnd", m_strSnEnd);
  put(store, "General Info", "SerialNumMask", m_strSnMask);
  put(store, "General Info", "SerialNumLength", Num(m_nSnLength));
  put(store, "General Info", "SerialNumAddDate", m_bSnAddDate ? "1" : "0");
  put(store, "General Info", "SerialNumDateType", Num(m_nSnDateType));

  int ssd = Checked(kIdSetSsdSize) ? std::atoi(text(kIdSsdSize).c_str()) : 0;
  put(target, "Options", "SetSSDSize", Num(ssd));
  put(target, "Options", "AutoIncreseSerialNum", Checked(kIdUseFixedSn) ? "0" : "1");
  put(target, "Options", "KeepModelFWSN", box(kIdKeepModelFwSn));
  put(target, "Options", "SkipMPScan", box(kIdSkipMpScan));
  put(target, "Options", "Put_Thermal_Sensor", box(kIdThermal));
  put(target, "Other", "SATA_SSC_Enable", box(kIdSsc));
  put(target, "Options", "DEVSLP_Enable", box(kIdDevslp));
  put(target, "Options", "Scan_MaxBadPercent", Num(Sel(kIdMaxBad)));
  put(target, "Options", "MaxCapacity", Num(std::atoi(selectedText(kIdMaxCapacity).c_str())));
  put(target, "Options", "MinCapacity", Num(std::atoi(selectedText(kIdMinCapacity).c_str())));
  put(target, "Options", "CheckBBT", box(kIdCheckBbt));
  put(target, "Options", "SkipSortBBT", Checked(kIdCheckThirdPartyBbt) ? "0" : "1");
  put(target, "Options", "SkipRDTScan", box(kIdSkipRdtScan));
  put(fdb, "RDT", "only_do_Flash", box(kIdSkipSdr));
  put(fdb, "RDT", "RDT_DynamicCE_En", box(kIdRdtDynamicCe));
  put(g_ParamIniPath, "Options", "Skip_Scan_Window_Test", box(kIdSkipWindowTest));

  int rdtMaxBad = lookUp(kIdRdtMaxBad);
  if (rdtMaxBad == 1) {  // "Auto": the switch first
    put(fdb, "RDT", "RDT_En_AutoCap_MaxBadPercent", "1");
    put(fdb, "RDT", "RDT_Plane_MaxBadBlkRatio_ZN", "0");
  } else {
    put(fdb, "RDT", "RDT_Plane_MaxBadBlkRatio_ZN", rdtMaxBad >= 2 ? Num(rdtMaxBad - 1) : "0");
    put(fdb, "RDT", "RDT_En_AutoCap_MaxBadPercent", "0");
  }
  for (const FailRow& row : kFailRows) put(fdb, "RDT", row.ratioKey, Num(lookUp(row.ratioId)));
  for (const FailRow& row : kFailRows) put(fdb, "RDT", row.countKey, GetDlgItemText(row.countId));

  struct Loop {
    int box, edit;
    const char *enableKey, *cycleKey;
  } static const kLoops[] = {{kIdXlcLoop, kIdXlcCycle, "Enable_Set_Cycle", "Cycle"},
                             {kIdSlcLoop, kIdSlcCycle, "Enable_Set_Cycle_SLC", "Cycle_SLC"}};
  for (const Loop& loop : kLoops) {
    bool on = Checked(loop.box);
    put(fdb, "RDT", loop.enableKey, on ? "1" : "0");
    put(fdb, "RDT", loop.cycleKey, on ? Num(std::atoi(text(loop.edit).c_str())) : "");
  }
  for (int id : {kIdEcc, kIdSlcEcc}) {
    int sel = lookUp(id);
    // "default" keeps the stored threshold.
    if (sel != 0) put(fdb, "RDT", id == kIdEcc ? "ECC_threshold" : "SLC_ECC_threshold", Num(sel));
  }
  // A hidden log-folder row shows nothing; writing it would wipe the stored folder.
  if (ui::Control* c = GetDlgItem(kIdLogFolder); c && c->IsWindowVisible()) {
    put(target, "Other", "LogFolder", text(kIdLogFolder));
  }
  for (const BoxKey& smart : kSmartBoxes) put(target, "Options", smart.key, box(smart.id));
  for (int id : {kIdFixedTemp, kIdTempMax}) {
    const char* key = id == kIdFixedTemp ? "Temperature_Fixed" : "Temperature_Max";
    put(target, "Options", key, "255");
    ui::Control* c = GetDlgItem(id);
    int found = c->FindStringExact(-1, GetDlgItemText(id));
    c->SetCurSel(found == ui::kErr ? 0 : found);
    if (found != ui::kErr) put(target, "Options", key, Num(found));
  }
  unsigned map = 0;
  for (int n = 0; n < 16; ++n) {
    if (Checked(CeBoxId(n))) map |= 1u << n;
  }
  put(target, "Options", "CHCEMap", Checked(kIdCeEnable) ? platform::Format("%X", map) : "0");
}

// ---- image choice

uint16_t CPropertyPage_NewSetting::ByteSum16(const uint8_t* buffer, uint64_t length) {
  return settings::ByteSum16(buffer, length);
}

bool CPropertyPage_NewSetting::CheckFrameMarkers(const uint8_t* buffer, uint64_t length) {
  if (!settings::IsWrappedBinImage(buffer, length, length)) return false;
  m_frameMarks[1] = buffer[1];
  m_frameMarks[2] = buffer[length - 2];
  return true;
}

bool CPropertyPage_NewSetting::LoadImage(bool rdt) {
  int checkName = driveini::ReadInt(kRUZeriSettingPath, "General Info", "CheckBinFileName", 1);
  EnableSaveButtons(true, false);
  const std::string folder = platform::CurrentFolder();
  std::string& path = rdt ? m_strRdtBinPath : m_strMpBinPath;
  const int edit = rdt ? kIdRdtBin : kIdMpBin;
  std::string chosen;
  std::string fileName;
  if (settings::ChooseImageFile(this, folder, &chosen, &fileName)) {
    SetDlgItemText(edit, chosen);
    path = chosen;
  }
  std::string message;
  bool ok = true;
  if (checkName == 1 && !settings::ImageNameMatches(fileName, rdt ? 'T' : 'C')) {
    message = platform::Format("File Name is not correct !!\nMP BIN File: %s", path.c_str());
    ok = false;
  }
  if (ok) {
    settings::ImageCheckForm form = rdt ? settings::BurnInLoadForm() : settings::MpLoadForm();
    form.requireRdt = rdt;
    form.emptyIsSizeError = false;
    form.scrambled = driveini::ReadInt(g_ParamIniPath, "Device Info", "STR_Bin_En", 0) == 0;
    settings::ImageCheckFacts facts;
    ok = settings::CheckImageFile(path, form, &message, &facts);
    if (facts.framed) {
      m_frameMarks[1] = facts.frameBytes[0];
      m_frameMarks[2] = facts.frameBytes[1];
    }
    m_nPramCodeSize = facts.pramSize;
    m_nNormalCodeSize = facts.normalSize;
  }
  if (!ok) {
    Box(this, message);
    SetDlgItemText(edit, "");
    path.clear();
    EnableSaveButtons(false, false);
    return false;
  }
  EnableSaveButtons(true, false);
  UpdateData(false);
  return true;
}

void CPropertyPage_NewSetting::OnLoadMpBin() { LoadImage(false); }
void CPropertyPage_NewSetting::OnLoadRdtBin() { LoadImage(true); }
