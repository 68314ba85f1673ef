// The configured bin type checked against the flash-type table for the flash type and stage the
// settings file's name carries (e.g. "X_B17A_S3_C1S_2.ini": flash type B17A, stage 4), and the
// page's query whether the drive runs its flash code.
#include <string>

#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "firmware/flash_type_table.h"
#include "platform/format.h"

namespace {

// Searched in this order; the index is the stage number of the table's variant rows.
const char* const kStageSuffixes[] = {"_S0_",     "_S1_", "_S2_C2_", "_S3_C1_", "_S3_C1S_",
                                      "_S3_C2S_", "_S4_", "_S5_",    "_S6_",    "_S7_"};

}  // namespace

uint32_t CSlotWorker::BinTypeStageIndex(const std::string& name) {
  for (uint32_t i = 0; i < sizeof kStageSuffixes / sizeof kStageSuffixes[0]; ++i) {
    if (name.find(kStageSuffixes[i]) != std::string::npos) return i;
  }
  return 0;
}

bool CSlotWorker::CheckBinTypeTable(bool rdt) {
  std::string name = firmware::FlashTypeSearchName(
      driveini::ReadText(kRUZeriSettingPath, "General Info", "IniFilePath", "", 260));
  std::string stage = Format("%d", static_cast<int>(BinTypeStageIndex(name)));
  std::string configured = driveini::ReadTrimmed(g_ParamFDBIniPath, "Flash Info",
                                                 rdt ? "Flh_RDTBinType" : "Flh_MPBinType", "", 260);

  // The last default or stage row of the group decides.
  std::string tableType;
  size_t header = firmware::FindFlashTypeGroup(name);
  if (header < firmware::kFlashTypeRowCount) {
    size_t end = firmware::FlashTypeGroupEnd(header);
    for (size_t i = header + 1; i < end; ++i) {
      const firmware::FlashTypeRow& row = firmware::FlashTypeTable[i];
      if (row.key == std::string("0") || row.key == stage) {
        tableType = rdt ? row.rdtBinType : row.mpBinType;
      }
    }
  }
  if (configured == tableType) return true;
  WriteReport(Format("INIBintype=%s, TableBintype=%s", configured.c_str(), tableType.c_str()),
              true);
  return false;
}

bool CSlotWorker::IsFlashCodeRunning() {
  m_bBootCodeRunning = 0;
  m_bMCodeRunning = 0;
  m_bFlashCodeRunning = 0;
  CheckRunningCode(3, false, true, std::string());
  return m_bFlashCodeRunning != 0;
}
