// The copy of the run's settings in the slot report: three blocks of "key=value \r\n" lines from
// RUZeriSetting.ini, param.ini and paramFDB.ini, then a closing line. Values are copied as read
// (at most 249 characters each), never used as a format.
#include <string>
#include <vector>

#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "platform/format.h"

namespace {

constexpr uint32_t kValueBuffer = 250;

struct Key {
  const char* section;
  std::string name;
};

std::string Block(const char* header, const std::string& file, const std::vector<Key>& keys) {
  std::string text = header;
  for (const Key& key : keys) {
    std::string value =
        key.section == nullptr
            ? "ZN7408"  // the controller model, whatever param.ini holds
            : driveini::ReadText(file, key.section, key.name.c_str(), "", kValueBuffer);
    text += key.name + "=" + value + " \r\n";
  }
  return text;
}

std::vector<Key> RuZeriKeys() {
  std::vector<Key> keys;
  for (const char* name : {"BuildVersion", "MPVerProjectName", "TestStation", "Capacity", "Short",
                           "RDTLimit", "Class", "SmartC4ReInit", "IL2B"}) {
    keys.push_back({"General Info", name});
  }
  return keys;
}

std::vector<Key> ParamKeys() {
  std::vector<Key> keys = {{"Device Info", "ISP_MPBINCode"}, {"Device Info", "ISP_RDTBINCode"},
                           {nullptr, "ControllerType"},      {"Options", "Pretest"},
                           {"Device Info", "MP_BoardType"},  {"General Info", "ModelName"}};
  for (const char* name : {"Set Firmware Name", "SetSSDSize", "AutoIncreseSerialNum",
                           "KeepModelFWSN", "SkipMPScan", "Put_Thermal_Sensor"}) {
    keys.push_back({"Options", name});
  }
  keys.push_back({"Other", "SATA_SSC_Enable"});
  for (const char* name : {"DEVSLP_Enable", "Scan_MaxBadPercent", "MaxCapacity", "MinCapacity",
                           "SkipRDTScan", "AfterMpDoResetSMART", "DisableSmart01", "DisableSmartC2",
                           "DisableSmartC3", "DisableSmartC4", "DisableSmartC5", "DisableSmartC7",
                           "Temperature_Fixed", "Temperature_Max", "CHCEMap", "ShowBinLevel"}) {
    keys.push_back({"Options", name});
  }
  for (int n = 1; n <= 9; ++n) keys.push_back({"Options", Format("SetBin%dCap", n)});
  return keys;
}

std::vector<Key> ParamFdbKeys() {
  std::vector<Key> keys;
  for (const char* name : {"Flh_Type", "Flh_MakeCode", "Flh_Capacity", "Flh_Number", "Flh_ID",
                           "Flh_MPBinType", "Flh_RDTBinType", "Flh_SingleCE_Capacity",
                           "Flash2ndBinCELimit", "Flash2ndRDTBinType", "Flash2ndMPBinType"}) {
    keys.push_back({"Flash Info", name});
  }
  for (const char* name : {"FlhIDMask", "AutoCapacity_Enable", "AutoCapacity_SizeArray"}) {
    keys.push_back({"Options", name});
  }
  for (int n = 1; n <= 16; ++n) {
    keys.push_back({"Options", Format("AutoCapacity_MaxBadPercent_%dCE", n)});
  }
  for (const char* name : {"SetCacheSize", "MPPerformance2EN", "FlhWriteSequence"}) {
    keys.push_back({"Options", name});
  }
  for (const char* name :
       {"only_do_Flash", "RDT_DynamicCE_En", "RDT_Plane_MaxBadBlkRatio_ZN",
        "RDT_En_AutoCap_MaxBadPercent", "RDT_MaxEraseBadBlkRatio", "RDT_MaxProgBadBlkRatio",
        "RDT_MaxReadBadBlkRatio", "RDT_MaxEraseBadBlkCount", "RDT_MaxProgBadBlkCount",
        "RDT_MaxReadBadBlkCount", "Enable_Set_Cycle", "Cycle", "Enable_Set_Cycle_SLC", "Cycle_SLC",
        "ECC_threshold", "SLC_ECC_threshold"}) {
    keys.push_back({"RDT", name});
  }
  return keys;
}

}  // namespace

void CSlotWorker::WriteSettingsReport() {
  CFileUtil fallback;
  CFileUtil& file = m_pFileUtil != nullptr ? *m_pFileUtil : fallback;
  std::string path = ReportPath();
  // A piece that cannot be appended is lost; the next ones are still tried.
  file.AppendTextToFile(path, Block("[RUZeriSetting]\r\n", kRUZeriSettingPath, RuZeriKeys()));
  file.AppendTextToFile(path, Block("[Param]\r\n", g_ParamIniPath, ParamKeys()));
  file.AppendTextToFile(path, Block("[ParamFDB]\r\n", g_ParamFDBIniPath, ParamFdbKeys()));
  file.AppendTextToFile(path, std::string(60, '*') + " \r\n");
}
