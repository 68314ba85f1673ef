// The Set Param page: the writer of the edited file, the tool settings and the serial-number
// store.
#include <cstdlib>
#include <cstring>

#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/sn_store_path.h"
#include "drive/station_utils.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "settings/third_page.h"
#include "ui/backend.h"

namespace settings {

namespace {

bool In(int s, std::initializer_list<int> set) {
  for (int v : set) {
    if (v == s) return true;
  }
  return false;
}

}  // namespace

// The typed capacity in MB, or false when the text names none of "GB", "TB", "MB".
bool ParseTypedCapacity(const std::string& typed, uint32_t* mb) {
  std::string text = driveini::Trim(typed);
  size_t at = text.find("GB");
  uint64_t scale = 1024;
  if (at == std::string::npos) {
    at = text.find("TB");
    scale = 1048576;
  }
  if (at == std::string::npos) {
    at = text.find("MB");
    scale = 1;
  }
  if (at == std::string::npos) return false;
  uint64_t value = static_cast<uint64_t>(std::atoi(text.substr(0, at).c_str())) * scale;
  *mb = static_cast<uint32_t>(value);
  return true;
}

bool CThirdPropertyPage::WriteParamFile() {
  const std::string path = driveini::Trim(GetDlgItemText(kIdcPath));
  const int s = m_nStation;
  const std::string stage = GetStageFolderName(s);
  const char* st = stage.c_str();

  // Flash values and the capacity are checked before anything is written: a refused write
  // leaves all three files as they were.
  if (driveini::ReadInt(kRUZeriSettingPath, "General Info", "UseFlashDBFile", 0) == 0) {
    m_bFlashDetected = false;
  }
  if (!m_bFlashDetected) {
    int k = Sel(kIdcFlash);
    if (k > 0 && static_cast<size_t>(k) < g_FlashList.size()) {
      TakeFlashRecord(g_FlashList[k]);
    } else {
      m_strFlashType.clear();
      m_strFlashMaker.clear();
      m_strFlashId.clear();
      m_nFlashCapacityMb = 0;
      m_nFlashNumber = 0;
    }
  }
  uint32_t typed = 0;
  if (!ParseTypedCapacity(GetDlgItemText(kIdcTotalCapacity), &typed)) {
    ui::MessageBox(this, "The value Unit of Total Capacity must be MB/GB/TB.", "", ui::kMbOk);
    return false;
  }
  if (!m_strShownCapacity.empty() && GetDlgItemText(kIdcTotalCapacity) == m_strShownCapacity) {
    typed = m_nShownCapacityMb;
  }
  if (m_nFlashCapacityMb == 0) {
    ui::MessageBox(this, "Flash Unknown !!", "", ui::kMbOk);
    return false;
  }

  auto put = [](const std::string& file, const char* section, const char* key,
                const std::string& value) { driveini::WriteText(file, section, key, value); };
  auto missing = [&](const char* section, const char* key) {
    return driveini::ReadTrimmed(path, section, key, "", 256).empty();
  };
  auto putIfMissing = [&](const char* section, const char* key, const std::string& value) {
    if (missing(section, key)) put(path, section, key, value);
  };
  auto box = [&](int id) { return std::string(Checked(id) ? "1" : "0"); };
  auto num = [](long long v) { return platform::Format("%lld", v); };
  // The list value: the item whose text equals the shown text, else item 0.
  auto listValue = [&](int id) {
    ui::Control* list = GetDlgItem(id);
    std::string shown = list->GetLBText(list->GetCurSel());
    int found = list->FindStringExact(0, shown);
    if (found < 0) found = 0;
    list->SetCurSel(found);
    return found;
  };

  if (std::FILE* f = platform::OpenFile(path, "ab")) std::fclose(f);

  static const char* const kStationNames[] = {"EraseAll", "RDT",    "RDTResult", "MP",
                                              "EraseMP",  "QC",     "UpdateFW",  "ReRDT",
                                              "SortMP",   "SortRDT"};
  if (s >= 0 && s <= 9) put(kRUZeriSettingPath, "General Info", "TestStation", kStationNames[s]);

  put(path, "General Info", "WorkingNo", m_strWorkingOrder);
  put(path, "General Info", "ModelName", m_strModelName);
  putIfMissing("General Info", "MaxCurrent", "500");

  if (m_sn.start.empty()) {
    m_sn.start = std::string(19, '0') + "1";
    m_sn.end = std::string(20, '9');
    m_sn.mask = std::string(20, '#');
    m_sn.length = 20;
    m_sn.addDate = false;
  }
  m_strSnStorePath = SnStorePath();
  const std::string& store = m_strSnStorePath;
  put(store, "General Info", "SerialNum", m_sn.start);
  put(store, "General Info", "SerialNumEnd", m_sn.end);
  put(store, "General Info", "SerialNumMask", m_sn.mask);
  put(store, "General Info", "SerialNumLength", num(m_sn.length));
  put(store, "General Info", "SerialNumAddDate", m_sn.addDate ? "1" : "0");
  put(store, "General Info", "SerialNumDateType", num(m_sn.dateType));

  put(kRUZeriSettingPath, "General Info", "IniFilePath", path);

  if (typed != m_nFlashCapacityMb) {
    m_nFlashNumber =
        static_cast<uint32_t>(static_cast<float>(m_nFlashNumber) *
                              (static_cast<float>(typed) / static_cast<float>(m_nFlashCapacityMb)));
    m_nFlashCapacityMb = typed;
  }
  put(path, "Flash Info", "Flh_Type", m_strFlashType);
  put(path, "Flash Info", "Flh_MakeCode", m_strFlashMaker);
  put(path, "Flash Info", "Flh_Capacity", num(m_nFlashCapacityMb));
  put(path, "Flash Info", "Flh_Number", num(m_nFlashNumber));
  put(path, "Flash Info", "Flh_ID", m_strFlashId);
  std::string single = driveini::ReadTrimmed(path, "Flash Info", "Flh_SingleCE_Capacity", "", 41);
  // No flash count: no single-CE capacity can be told, so none is written.
  if ((single.empty() || single == "0") && m_nFlashNumber > 0) {
    put(path, "Flash Info", "Flh_SingleCE_Capacity", num(m_nFlashCapacityMb / m_nFlashNumber));
  }

  put(path, "Device Info", "SATASpeed", num(m_nSataGen));
  put(path, "Device Info", "ControllerType", m_strControllerType);
  put(path, "Device Info", "ISP_MPBINCode", m_strMpBinPath);
  put(path, "Device Info", "ISP_RDTBINCode", m_strBurnInBinPath);
  put(path, "Device Info", "SSD Size", m_strModuleForm);
  putIfMissing("Device Info", "Industrial Specification", box(kIdcIndustrial));
  // A stored type the list does not hold leaves it without a selection: write nothing then.
  if (Sel(kIdcBoardType) >= 0) put(path, "Device Info", "MP_BoardType", num(Sel(kIdcBoardType)));

  const bool rdtGroup = In(s, {1, 7, 9});
  const bool mpGroup = In(s, {3, 4, 8});
  putIfMissing("Options", "Put_Thermal_Sensor", box(kIdcThermal));
  put(path, "Options", "DDRSize", num(m_nDdrSize == 0 ? 32 : m_nDdrSize));
  if (m_nDdrSize == 0) m_nDdrSize = 32;
  putIfMissing("Options", "OnlyDoISP", box(kIdcOnlyIsp));
  if (rdtGroup) putIfMissing(st, "SkipScanBad", "0");
  put(path, "Options", "AutoIncreseSerialNum", Checked(kIdcSameSerial) ? "0" : "1");
  put(path, "Options", "SetSSDSize", num(m_nSetSsdSizeGb));
  put(path, "Options", "DoBurnInTest", (m_nBurnInMark && s == 5) ? "1" : "0");
  if (rdtGroup) put(path, st, "Do_BurnIn_PreTest", m_bPreTest ? "1" : "0");
  if (mpGroup) put(path, st, "Check_RDT_Table", box(kIdcCheckSelfTable));
  put(path, "Options", "Use Partial Size", box(kIdcUsePartial));
  putIfMissing("Options", "SkipBuildFAT", "1");
  put(path, "Options", "use_polling", "0");
  if (Sel(kIdcDeviceType) == 10) {
    put(path, "Options", "FlashODT", "0");
    put(path, "Options", "PadODTEnable", "1");
    put(path, "Options", "PadODT", "3");
    put(path, "Options", "End_REB_Duty", "16");
  }
  put(path, "Options", "DisableSmartC4", box(kIdcSmartC4));
  put(path, "Options", "DisableSmartC7", box(kIdcSmartC7));
  put(path, "Options", "DisableSmartC2", box(kIdcSmartC2));
  put(path, "Options", "DisableSmart01", box(kIdcSmart01));
  if (!Checked(kIdcResetSmart)) {
    put(path, "Options", "AfterMpDoResetSMART", "0");
  } else if (mpGroup) {
    put(path, "Options", "AfterMpDoResetSMART", "1");
  }
  put(path, "Options", "Scan_MaxBadPercent", num(std::min(99, listValue(kIdcMaxBad))));
  for (auto [id, key] :
       {std::pair{kIdcFixedTemp, "Temperature_Fixed"}, std::pair{kIdcTempMax, "Temperature_Max"}}) {
    ui::Control* list = GetDlgItem(id);
    int found = list->FindStringExact(0, list->GetLBText(list->GetCurSel()));
    if (found < 0) list->SetCurSel(0);
    put(path, "Options", key, found < 0 ? std::string("255") : num(found));
  }
  putIfMissing("Options", "MP_EraseCheckStatus", "0");
  if (missing("Options", "AutoCapacity_Enable")) {
    put(path, "Options", "AutoCapacity_Enable", "0");
    put(path, "Options", "AutoCapacity_SizeArray", "");
    put(path, "Options", "AutoCapacity_MaxBadPercent", "");
  }
  put(path, "Options", "EnableToggle2", num(Sel(kIdcFlashInterface)));
  put(path, st, "CheckBBT", box(kIdcKeepRdt));
  auto capacityOf = [&](int id) {
    int i = Sel(id);
    return i >= 0 && i < 39 ? ThirdPageCapacityValues()[i] : 0;
  };
  put(path, "Options", "MaxCapacity", num(capacityOf(kIdcMaxCapacity)));
  put(path, "Options", "MinCapacity", num(capacityOf(kIdcMinCapacity)));
  unsigned map = 0;
  for (int k = 0; k < 8; ++k) {
    if (Checked(kIdcCe0 + k)) map |= 1u << k;
    if (Checked(kIdcCe8 + k)) map |= 1u << (8 + k);
  }
  put(path, "Options", "CHCEMap", Checked(kIdcCeEnable) ? platform::Format("%X", map) : "0");
  put(path, "Options", "DEVSLP_Enable", box(kIdcDevslpEnable));
  put(path, "Options", "MPPerformance2EN", "1");
  put(path, "Options", "Set Firmware Name", "");
  std::string fwName = driveini::Trim(GetDlgItemText(kIdcFwName));
  if (!fwName.empty()) put(path, "Options", "Set Firmware Name", fwName);

  put(path, "Security", "SecurityLevelOne", "0");

  if (missing("RDT", "RDT_WrRdPattern0")) {
    put(path, "RDT", "RDT_WrRdPattern0", "FFFFFFFF");
    put(path, "RDT", "RDT_WrRdPattern1", "55AA55AA");
    put(path, "RDT", "RDT_WrRdPattern2", "33cc33cc");
    put(path, "RDT", "RDT_WrRdPattern3", "66996699");
    put(path, "RDT", "RDT_WrRdPattern4", "FEDCBA98");
    put(path, "RDT", "RDT_WrRdPattern5", "12345678");
  }
  if (missing("RDT", "SkipFLH_SortCheck_ZN")) {
    for (const char* key :
         {"SkipFLH_SortCheck_ZN", "SkipFLH_EarlyBadTest_ZN", "SkipFLH_EraseTest_ZN",
          "SkipFLH_ProgramTest_ZN", "SkipFLH_ReadTest_ZN", "FLH_MultiPlaneTest_ZN"}) {
      put(path, "RDT", key, "0");
    }
  }
  putIfMissing("RDT", "FLH_ReadRetryTest_ZN", "1");
  putIfMissing("RDT", "TimeOutLimit_ZN", "0");
  putIfMissing("RDT", "RDT_Reverse_Test", "0");
  int rdtMax = std::min(100, listValue(kIdcRdtMaxBad));
  if (rdtMax == 1) {  // "Auto": the switch first
    put(path, "RDT", "RDT_En_AutoCap_MaxBadPercent", "1");
    put(path, "RDT", "RDT_Plane_MaxBadBlkRatio_ZN", "0");
  } else {
    put(path, "RDT", "RDT_Plane_MaxBadBlkRatio_ZN", rdtMax >= 2 ? num(rdtMax - 1) : "0");
    put(path, "RDT", "RDT_En_AutoCap_MaxBadPercent", "0");
  }
  putIfMissing("RDT", "RDT_SLC_BLK_Ratio_ZN", "0");
  if (!Checked(kIdcSkipSdr)) {
    put(path, "RDT", "only_do_Flash", "0");
  } else if (rdtGroup) {
    put(path, "RDT", "only_do_Flash", "1");
  }
  put(path, "RDT", "RDT_MaxEraseBadBlkRatio", num(listValue(kIdcRdtEraseFail)));
  put(path, "RDT", "RDT_MaxProgBadBlkRatio", num(listValue(kIdcRdtProgramFail)));
  put(path, "RDT", "RDT_MaxReadBadBlkRatio", num(listValue(kIdcRdtReadFail)));
  put(path, "RDT", "RDT_MaxEraseBadBlkCount", GetDlgItemText(kIdcCountErase));
  put(path, "RDT", "RDT_MaxProgBadBlkCount", GetDlgItemText(kIdcCountProgram));
  put(path, "RDT", "RDT_MaxReadBadBlkCount", GetDlgItemText(kIdcCountRead));
  if (rdtGroup) put(path, st, "Do_RDT", "0");
  if (!Checked(kIdcTestingCycle)) {
    put(path, "RDT", "Enable_Set_Cycle", "0");
    put(path, "RDT", "Cycle", "");
  }
  if (!Checked(kIdcSlcTestingCycle)) {
    put(path, "RDT", "Enable_Set_Cycle_SLC", "0");
    put(path, "RDT", "Cycle_SLC", "");
  }
  if (rdtGroup) {
    int loop = std::atoi(driveini::Trim(GetDlgItemText(kIdcLoop)).c_str());
    int loopSlc = std::atoi(driveini::Trim(GetDlgItemText(kIdcLoopSlc)).c_str());
    put(path, st, "Do_RDT", "1");
    if (Checked(kIdcTestingCycle)) {
      put(path, "RDT", "Enable_Set_Cycle", "1");
      put(path, "RDT", "Cycle", num(loop));
    }
    if (Checked(kIdcSlcTestingCycle)) {
      put(path, "RDT", "Enable_Set_Cycle_SLC", "1");
      put(path, "RDT", "Cycle_SLC", num(loopSlc));
    }
    int ecc = listValue(kIdcEcc);
    if (ecc != 0) put(path, "RDT", "ECC_threshold", num(ecc));
    int slcEcc = listValue(kIdcSlcEcc);
    if (slcEcc != 0) put(path, "RDT", "SLC_ECC_threshold", num(slcEcc));
  }

  if (missing("Write_Read BurnIn", "Enable")) {
    put(path, "Write_Read BurnIn", "Enable", "0");
    put(path, "Write_Read BurnIn", "Loop", "1");
    put(path, "Write_Read BurnIn", "SetPercent", "0");
    put(path, "Write_Read BurnIn", "Percent", "0");
    put(path, "Write_Read BurnIn", "SetCapacity", "1");
    put(path, "Write_Read BurnIn", "Capacity", "1");
  }

  int pretest = Sel(kIdcPretest);
  put(path, st, "Pretest", num(pretest));
  put(path, st, "EraseType", "0");
  if (pretest == 0) {
    put(path, st, "EraseType", In(s, {0, 1, 4}) ? "9" : In(s, {8, 9}) ? "5" : "1");
  }
  put(path, "Other", "SATA_SSC_Enable", box(kIdcSsc));
  return true;
}

}  // namespace settings
