// The Set Param(new) page: filling the controls from the parameter files.
#include <cstdio>
#include <cstdlib>

#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/sn_store_path.h"
#include "drive/station_utils.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "settings/new_setting_lists.h"
#include "settings/new_setting_page.h"
#include "ui/backend.h"

using namespace newsetting;

namespace {

std::string ParamText(const char* section, const char* key, const char* fallback, uint32_t buffer) {
  return driveini::ReadTrimmed(g_ParamIniPath, section, key, fallback, buffer);
}
std::string FdbText(const char* section, const char* key, const char* fallback, uint32_t buffer) {
  return driveini::ReadTrimmed(g_ParamFDBIniPath, section, key, fallback, buffer);
}
bool ParamIsOne(const char* section, const char* key, int fallback = 0) {
  return driveini::ReadInt(g_ParamIniPath, section, key, fallback) == 1;
}
bool FdbIsOne(const char* section, const char* key) {
  return driveini::ReadInt(g_ParamFDBIniPath, section, key, 0) == 1;
}

int ScanInt(const std::string& text, const char* format) {
  int value = 0;
  std::sscanf(text.c_str(), format, &value);
  return value;
}

// The stored path, or the first image of the folder when none is stored.
std::string ImagePathOrFirst(const char* key, const char* folder) {
  std::string path = ParamText("Device Info", key, "", 260);
  if (!path.empty()) return path;
  std::vector<platform::FoundFile> found = platform::FindFiles(std::string(folder) + "*.bin");
  return found.empty() ? std::string() : std::string(folder) + found.front().name;
}

}  // namespace

void CPropertyPage_NewSetting::LoadParam() {
  auto list = [this](int id) { return GetDlgItem(id); };
  auto select = [&](int id, int index) {
    if (ui::Control* c = list(id)) c->SetCurSel(index);
  };
  // The first entry that begins with the stored text; the selection stays when none does.
  auto selectPrefix = [&](int id, const std::string& stored) {
    ui::Control* c = list(id);
    if (!c || stored == "0") return;
    int found = c->FindString(-1, stored);
    if (found != ui::kErr) c->SetCurSel(found);
  };

  if (!platform::FileExists(".\\param.ini")) {
    ui::MessageBox(this, "Cannot find Param File!!", ui::AppTitle(), ui::kMbOk);
  }
  m_strMpBinPath = ImagePathOrFirst("ISP_MPBINCode", ".\\FW\\MP\\");
  SetDlgItemText(kIdMpBin, m_strMpBinPath);
  m_strRdtBinPath = ImagePathOrFirst("ISP_RDTBINCode", ".\\FW\\RDT\\");
  SetDlgItemText(kIdRdtBin, m_strRdtBinPath);

  Fill(kIdController, {"ZN7408"});
  select(kIdController, 0);

  Fill(kIdPretest, kPretestEntries);
  select(kIdPretest, 0);
  int pretest = driveini::ReadInt(g_ParamIniPath, "Options", "Pretest", 0);
  if (pretest < 5) select(kIdPretest, pretest);

  Fill(kIdFlashIf, kFlashIfEntries);
  select(kIdFlashIf, 0);
  int toggle = driveini::ReadInt(g_ParamFDBIniPath, "Options", "EnableToggle2", 0);
  if (toggle < static_cast<int>(kFlashIfEntries.size())) select(kIdFlashIf, toggle);
  FillClocks(toggle);
  select(kIdRdtClock, 0);
  select(kIdMpClock, 0);
  selectPrefix(kIdRdtClock, FdbText("Options", "RDTClock", "0", 40));
  selectPrefix(kIdMpClock, FdbText("Options", "MPClock", "0", 40));

  Fill(kIdWriteClock, kWriteClockEntries);
  select(kIdWriteClock, 0);
  selectPrefix(kIdWriteClock, FdbText("Flash Info", "Flash Write Clock", "0", 40));

  Fill(kIdBoardType, kBoardTypeEntries);
  select(kIdBoardType, 0);
  int board = driveini::ReadInt(g_ParamIniPath, "Device Info", "MP_BoardType", 0);
  if (board < 16) select(kIdBoardType, board);

  if (driveini::ReadInt(kRUZeriSettingPath, "OP Setting", "ShowLogFolder", 0) == 1) {
    std::string folder = ParamText("Other", "LogFolder", "", 260);
    SetDlgItemText(kIdLogFolder, folder.empty() ? ".\\LogBySN" : folder);
  }

  if (ui::Control* c = list(kIdModelName)) c->SetLimitText(40);
  std::string model = ParamText("General Info", "ModelName", "", 250);
  SetDlgItemText(kIdModelName, model.empty() ? "SATA SSD" : model);
  if (ui::Control* c = list(kIdFwName)) c->SetLimitText(8);
  SetDlgItemText(kIdFwName, ParamText("Options", "Set Firmware Name", "", 10));

  // The serial-number rule lives in the store the serial-number engine uses.
  m_strSnStorePath = SnStorePath();
  auto sn = [&](const char* key, const char* fallback) {
    return driveini::ReadTrimmed(m_strSnStorePath, "General Info", key, fallback, 255);
  };
  m_strSnStart = sn("SerialNum", "00000000000000000001");
  if (ui::Control* c = list(kIdStartSn)) c->SetLimitText(20);
  SetDlgItemText(kIdStartSn, m_strSnStart);
  m_strSnEnd = sn("SerialNumEnd", "99999999999999999999");
  m_strSnMask = sn("SerialNumMask", "####################");
  m_nSnLength = ScanInt(sn("SerialNumLength", "20"), "%d");
  m_bSnAddDate = sn("SerialNumAddDate", "0") != "0";
  m_nSnDateType = ScanInt(sn("SerialNumDateType", "0"), "%d");

  if (ui::Control* c = list(kIdVendorInfo)) c->SetLimitText(58);
  SetDlgItemText(kIdVendorInfo, ParamText("Options", "VendorInfo", "", 250));

  CheckDlgButton(kIdSetSsdSize, 0);
  std::string ssd = ParamText("Options", "SetSSDSize", "", 20);
  if (!ssd.empty() && ssd != "0") {
    SetDlgItemText(kIdSsdSize, ssd);
    CheckDlgButton(kIdSetSsdSize, 1);
    if (ui::Control* c = list(kIdSetSsdSize)) c->ShowWindow(true);
  }
  OnBnClickedSetSsdSize();

  Fill(kIdCacheSize, CacheSizeEntries());
  select(kIdCacheSize, 0);
  std::string cache = FdbText("Options", "SetCacheSize", "", 20);
  if (cache.empty() || cache == "0" || cache == "Default") {
    SetDlgItemText(kIdCacheSize, "Default");
  } else if (cache == "1" || cache == "Optimize") {
    SetDlgItemText(kIdCacheSize, "Optimize");
  } else {
    SetDlgItemText(kIdCacheSize, cache);
  }

  CheckDlgButton(kIdUseFixedSn,
                 driveini::ReadInt(g_ParamIniPath, "Options", "AutoIncreseSerialNum", 0) == 0);
  CheckDlgButton(kIdKeepModelFwSn, ParamIsOne("Options", "KeepModelFWSN"));
  CheckDlgButton(kIdSkipMpScan, ParamIsOne("Options", "SkipMPScan"));
  CheckDlgButton(kIdThermal, ParamIsOne("Options", "Put_Thermal_Sensor"));
  CheckDlgButton(kIdSsc, ParamIsOne("Other", "SATA_SSC_Enable"));
  CheckDlgButton(kIdDevslp, ParamIsOne("Options", "DEVSLP_Enable"));

  Fill(kIdMaxBad, MaxBadEntries());
  select(kIdMaxBad, 0);
  std::string maxBad = ParamText("Options", "Scan_MaxBadPercent", "", 10);
  if (!maxBad.empty()) {
    unsigned v = static_cast<unsigned>(ScanInt(maxBad, "%d"));
    select(kIdMaxBad, static_cast<int>(v > 99 ? 99 : v));
  }

  for (int id : {kIdMaxCapacity, kIdMinCapacity}) {
    Fill(id, kCapacityEntries);
    ui::Control* c = list(id);
    c->SetCurSel(c->FindStringExact(-1, "0"));
    const char* key = id == kIdMaxCapacity ? "MaxCapacity" : "MinCapacity";
    std::string text = platform::Format("%d", driveini::ReadInt(g_ParamIniPath, "Options", key, 0));
    int found = c->FindStringExact(-1, text);
    if (found != ui::kErr) c->SetCurSel(found);
  }

  CheckDlgButton(kIdCheckBbt, ParamIsOne("Options", "CheckBBT", 1));
  CheckDlgButton(kIdCheckThirdPartyBbt, !ParamIsOne("Options", "SkipSortBBT"));
  CheckDlgButton(kIdSkipRdtScan, ParamIsOne("Options", "SkipRDTScan"));
  CheckDlgButton(kIdSkipSdr, FdbIsOne("RDT", "only_do_Flash"));
  CheckDlgButton(kIdSkipWindowTest, ParamIsOne("Options", "Skip_Scan_Window_Test"));
  CheckDlgButton(kIdRdtDynamicCe, FdbIsOne("RDT", "RDT_DynamicCE_En"));

  bool counts = driveini::ReadInt(kRUZeriSettingPath, "General Info", "RDTLimit", 0) != 0;
  CheckDlgButton(kIdPercentCount, counts);
  for (const FailRow& row : kFailRows) {
    Enable(row.ratioId, !counts);
    Enable(row.countId, counts);
  }

  Fill(kIdRdtMaxBad, RdtMaxBadEntries());
  select(kIdRdtMaxBad, 0);
  std::string plane = FdbText("RDT", "RDT_Plane_MaxBadBlkRatio_ZN", "", 10);
  int planeValue = plane.empty() || plane == "0" ? 0 : ScanInt(plane, "%d");
  if (planeValue != 0) {
    unsigned entry = static_cast<unsigned>(planeValue) + 1u;
    select(kIdRdtMaxBad, static_cast<int>(entry > 100u ? 100u : entry));
  } else if (FdbIsOne("RDT", "RDT_En_AutoCap_MaxBadPercent")) {
    select(kIdRdtMaxBad, 1);
  }

  for (const FailRow& row : kFailRows) {
    Fill(row.ratioId, FailRatioEntries());
    select(row.ratioId, 0);
    std::string ratio = FdbText("RDT", row.ratioKey, "", 10);
    if (!ratio.empty() && ratio != "0") {
      unsigned v = static_cast<unsigned>(ScanInt(ratio, "%d"));
      select(row.ratioId, static_cast<int>(v > 99 ? 99 : v));
    }
    SetDlgItemText(row.countId, FdbText("RDT", row.countKey, "", 10));
  }

  CheckDlgButton(kIdXlcLoop, FdbIsOne("RDT", "Enable_Set_Cycle"));
  SetDlgItemText(kIdXlcCycle, FdbText("RDT", "Cycle", "", 250));
  CheckDlgButton(kIdSlcLoop, FdbIsOne("RDT", "Enable_Set_Cycle_SLC"));
  SetDlgItemText(kIdSlcCycle, FdbText("RDT", "Cycle_SLC", "", 250));

  for (int id : {kIdEcc, kIdSlcEcc}) {
    Fill(id, EccEntries());
    select(id, 0);
    std::string ecc = FdbText("RDT", id == kIdEcc ? "ECC_threshold" : "SLC_ECC_threshold", "", 10);
    if (!ecc.empty()) select(id, ScanInt(ecc, "%d"));
  }

  for (const BoxKey& smart : kSmartBoxes) {
    CheckDlgButton(smart.id, ParamIsOne("Options", smart.key));
  }

  Fill(kIdFixedTemp, FixedTempEntries());
  Fill(kIdTempMax, TempMaxEntries());
  for (int id : {kIdFixedTemp, kIdTempMax}) {
    select(id, 0);
    std::string t = ParamText(
        "Options", id == kIdFixedTemp ? "Temperature_Fixed" : "Temperature_Max", "255", 250);
    if (!t.empty() && !platform::EqualsNoCase(t, "255"))
      select(id, std::atoi(t.c_str()));
    else
      select(id, 0);
  }
  OnCbnSelchangeFixedTemperature();

  CheckDlgButton(kIdCeEnable, 0);
  for (int n = 0; n < 16; ++n) CheckDlgButton(CeBoxId(n), 0);
  std::string map = ParamText("Options", "CHCEMap", "", 10);
  if (!map.empty() && map != "0") {
    CheckDlgButton(kIdCeEnable, 1);
    unsigned bits = 0;
    std::sscanf(map.c_str(), "%x", &bits);
    for (int n = 0; n < 16; ++n) {
      if (bits & (1u << n)) CheckDlgButton(CeBoxId(n), 1);
    }
  }
  OnBnClickedEnable();
  UpdateData(false);
}
