// The station log folders: for every kind of station a folder tree with its logs and their
// legends, a serial-number record started from the serial-number store and a work-order file;
// then the current station's folder becomes the page's log root.
#include <cstdio>
#include <string>
#include <vector>

#include "app/page_globals.h"
#include "app/znmp_page.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/sn_store_path.h"
#include "drive/station_utils.h"
#include "jobs/adapter_info.h"
#include "jobs/result_journal.h"
#include "jobs/run_globals.h"
#include "jobs/run_logs.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "platform/profile_text.h"

using namespace znmp;

namespace {

struct StationLogFolder {
  const char* folder;
  const char* workOrderName;
};

// Prepared in this order.
constexpr StationLogFolder kStationLogFolders[] = {
    {"RDTtest", "RDTtest"}, {"MP", "MP"},         {"EA", "EA"},         {"RDTlog", "Init"},
    {"QC", "Init"},         {"RMADBG", "RMADBG"}, {"ScanBB", "ScanBB"},
};
constexpr int kFolderCount = sizeof(kStationLogFolders) / sizeof(kStationLogFolders[0]);
enum FolderIndex { kRdtTest = 0, kMp, kEa, kRdtLog, kQc, kRmaDbg, kScanBb };

std::string NowText() {
  platform::SystemTime t{};
  platform::GetLocalTime(&t);
  return Format("%02d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond);
}

bool Exists(const std::string& path) { return platform::FileExists(path); }

// The start serial number of a record: the last length characters of Last SN, a shorter value
// padded with leading zeros to that length.
std::string StartSerialFromLast(const std::string& lastSn, int length) {
  if (length <= 0) return std::string();
  size_t want = static_cast<size_t>(length);
  if (lastSn.size() >= want) return lastSn.substr(lastSn.size() - want);
  return std::string(want - lastSn.size(), '0') + lastSn;
}

}  // namespace

std::string StartSerialNumberFromLast(const std::string& lastSn, int length) {
  return StartSerialFromLast(lastSn, length);
}

void CPropertyPage_ZNMP::SetupSnLogPath() {
  m_strSnStoreDefault = SnStoreDefaultPath();
  if (!Exists(m_strSnStoreDefault)) {
    driveini::WriteText(m_strSnStoreDefault, "Global_Setting", "SN_Log_Path", "");
  }
  m_nTestStation = GetTestStation();
  m_strSnStore = SnStorePath();

  bool saveCurrent = driveini::ReadInt(g_ParamIniPath, "Log", "save_current", 0) == 1;

  std::string roots[kFolderCount];
  std::string totals[kFolderCount];
  std::string workOrders[kFolderCount];
  for (int i = 0; i < kFolderCount; ++i) {
    const StationLogFolder& station = kStationLogFolders[i];
    // Folder and file names from the settings stay inside the log root.
    std::string root = StationLogRoot(station.folder);
    m_strLogRoot = root;
    MakeDirectoryPath(Format("%s\\D_Reports\\", root.c_str()).c_str());
    MakeDirectoryPath(Format("%s\\Fail_Log\\", root.c_str()).c_str());

    std::string totalLog = Format("%s\\Total_%s.log", root.c_str(), "Init");
    std::string errorLog = Format("%s\\Error_%s.log", root.c_str(), "Init");
    // Each log is made whole in one replacement, and one left empty or cut short by a kill
    // during an older set-up gets what it lacks.
    OpenTotalLog(totalLog);
    m_strTotalLog = totalLog;
    roots[i] = root;
    totals[i] = totalLog;

    uint64_t errorLogSize = 0;
    if (!Exists(errorLog) ||
        (platform::GetFileSize(errorLog, &errorLogSize) && errorLogSize == 0)) {
      runlogs::CompleteLogFile(
          errorLog, {{"Error List", "[Year-Month-Day Hour:Min:Sec]   SlotNo:No   SN:xxxxx",
                      "--Error_Code:Error_Msg"}});
    }
    std::string summary = Format("%s\\_Summary.log", root.c_str());
    runlogs::CompleteLogFile(summary, {{"Time", "Start Time", NowText()},
                                       {"Time", "End Time", ""},
                                       {"Results", "Pass", "0"},
                                       {"Results", "TotalErrorCount", "0"},
                                       {"ErrorList", "ErrorCode", "count"}});
    if (saveCurrent) MakeDirectoryPath(Format("%s\\Current\\", root.c_str()).c_str());

    // The serial-number record of the folder.
    std::string record = Format("%s\\%s", root.c_str(), "SATA_RecordSN.ini");
    std::string lastSn = driveini::ReadTrimmed(m_strSnStore, "Global_Setting", "Last SN", "", 250);
    int length = driveini::ReadInt(m_strSnStore, "General Info", "SerialNumLength", 20);
    std::string startSn;
    if (lastSn.empty()) {
      startSn = driveini::ReadTrimmed(m_strSnStore, "General Info", "SerialNum",
                                      "0000000000000000001", 255);
      driveini::WriteText(m_strSnStoreDefault, "Global_Setting", "Start SN", startSn);
    } else {
      startSn = StartSerialFromLast(lastSn, length);
    }
    std::vector<runlogs::LogKey> recordKeys = {
        {"Serial Number", "Start Serial Number", startSn, true}};
    // A run writes the last serial number it handed out; a refresh meanwhile keeps it.
    if (g_bRunning == 0) recordKeys.push_back({"Serial Number", "Last Serial Number", "", true});
    for (int t = 1; t <= 24; ++t) {
      for (const char* kind : {"PASS", "Error"}) {
        recordKeys.push_back({Format("Tester-%d %s", t, kind),
                              "[Year-Month-Day-Hour-Minute-Second]", "xxxxxxxxxxxxxxxxxxxx"});
      }
    }
    runlogs::CompleteLogFile(record, recordKeys);

    // The work-order file: only its name is made safe; its text and key keep the settings.
    std::string mac = driveini::ReadTrimmed(kMacAddressFilePath, "PC Info", "MAC_Address", "", 250);
    std::string workingNo =
        driveini::ReadTrimmed(g_ParamIniPath, "General Info", "WorkingNo", "", 250);
    if (i == kQc) g_strMacAddress = GetStationMacAddress();
    std::string workOrder = Format("%s\\WO_%s_%s.txt", root.c_str(),
                                   SafePathComponent(workingNo).c_str(), station.workOrderName);
    uint64_t size = 0;
    if (!Exists(workOrder) || (platform::GetFileSize(workOrder, &size) && size == 0)) {
      std::string tail = mac.size() > 4 ? mac.substr(mac.size() - 4) : mac;
      m_strWorkOrderText =
          Format("%s\\%s\\%s\\", workingNo.c_str(), station.workOrderName, tail.c_str());
      // Created whole with its WorkOrder key: a file without it is never set up again. One that
      // cannot be written (a full disk) stays missing and is made by the next setup.
      std::string text = m_strWorkOrderText;
      platform::SetProfileValue(&text, "Base Info", "WorkOrder", workingNo);
      platform::WriteHostFileAtomically(platform::HostPath(workOrder), text, true);
    }
    workOrders[i] = workOrder;
    MakeDirectoryPath(Format("%s\\Pass_Log\\", root.c_str()).c_str());
  }

  // Results a kill or a full disk left in the journal go to the files they lack.
  resultjournal::Replay();

  for (int id : {kIdBoardCaption, kIdBoard, kIdFlashNo}) {
    if (ui::Control* c = GetDlgItem(id)) c->ShowWindow(false);
  }
  std::string stage = GetStageFolderName(m_nTestStation);
  std::string withErase = stage + Format("(%d)", GetEraseType());
  int folder = kMp;
  std::string caption = stage;
  bool showBoard = false;
  switch (m_nTestStation) {
    case 0:
      folder = kEa;
      caption = withErase;
      break;
    case 1:
      folder = kRdtTest;
      caption = withErase;
      break;
    case 2:
      folder = kRdtLog;
      showBoard = true;
      break;
    case 3:
      folder = kMp;
      caption = withErase;
      break;
    case 4:
      folder = kMp;
      caption = withErase;
      break;
    case 5:
      folder = kQc;
      caption = "QC";
      break;
    case 6:
      folder = kQc;
      break;
    case 7:
      folder = kRdtTest;
      caption = withErase;
      break;
    case 8:
      folder = kMp;
      caption = withErase;
      break;
    case 9:
      folder = kRdtTest;
      caption = withErase;
      break;
    case 10:
      folder = kScanBb;
      showBoard = true;
      break;
    case 11:
      folder = kRmaDbg;
      break;
    default:
      break;
  }
  if (showBoard) {
    for (int id : {kIdBoardCaption, kIdBoard, kIdFlashNo}) {
      if (ui::Control* c = GetDlgItem(id)) c->ShowWindow(true);
    }
  }
  SetDlgItemText(kIdModeCaption, caption);
  m_strLogRoot = roots[folder];
  m_strTotalLog = totals[folder];
  // The runs add their lines to the current station's work-order file. It is not changed while
  // jobs run, which read it without a lock.
  m_strWorkOrderFile = workOrders[folder];
  if (g_bRunning == 0) g_strWorkOrderPath = m_strWorkOrderFile;
}

void CPropertyPage_ZNMP::OpenTotalLog(std::string path) {
  std::string now = NowText();
  std::vector<runlogs::LogKey> keys = {{"Time", "Start Time", now},
                                       {"Time", "End Time", now},
                                       {"Total Results", "Total", "0"},
                                       {"Total Results", "Good", "0"},
                                       {"Total Results", "Bad", "0"}};
  auto copy = [&keys](const char* section, const char* key, const std::string& from,
                      const char* fromSection, uint32_t size, const char* fallback = "") {
    std::string value = driveini::ReadTrimmed(from, fromSection, key, fallback, size);
    keys.push_back({section, key, value});
    return value;
  };
  copy("General Info", "TestStation", kRUZeriSettingPath, "General Info", 100);
  copy("General Info", "WorkingNo", g_ParamIniPath, "General Info", 100);
  copy("General Info", "ModelName", g_ParamIniPath, "General Info", 100);
  copy("General Info", "MaxCurrent", g_ParamIniPath, "General Info", 100);
  copy("General Info", "SlotNumber", kRUZeriSettingPath, "General Info", 100);
  copy("Flash Info", "Flh_Type", g_ParamFDBIniPath, "Flash Info", 100);
  copy("Flash Info", "Flh_MakeCode", g_ParamFDBIniPath, "Flash Info", 100);
  copy("Flash Info", "Flh_DeviceCode", g_ParamFDBIniPath, "Flash Info", 100);
  copy("Flash Info", "Flh_Number", g_ParamFDBIniPath, "Flash Info", 100);
  std::string capacity = copy("Flash Info", "Flh_Capacity", g_ParamFDBIniPath, "Flash Info", 100);
  keys.push_back({"Card Info", "Capacity", capacity});
  copy("Flash Info", "Flh_LogicalSize", g_ParamFDBIniPath, "Flash Info", 100);
  copy("Flash Info", "Flh_ID", g_ParamFDBIniPath, "Flash Info", 100);
  copy("Device Info", "ICFWVersion", g_ParamIniPath, "Device Info", 100);
  copy("Device Info", "ISP_CodeVersion", g_ParamIniPath, "Device Info", 100);
  copy("Device Info", "ISP_MPBINCode", g_ParamIniPath, "Device Info", 100);
  copy("Device Info", "SATASpeed", g_ParamIniPath, "Device Info", 100);
  copy("Options", "OnlyDoISP", g_ParamIniPath, "Options", 100);
  copy("Options", "SkipBuildFAT", g_ParamIniPath, "Options", 10);
  copy("Options", "AutoIncreseSerialNum", g_ParamIniPath, "Options", 10);
  copy("Options", "DDRSize", g_ParamIniPath, "Options", 10, "32");
  std::string mac = driveini::ReadTrimmed(kMacAddressFilePath, "PC Info", "MAC_Address", "", 20);
  keys.push_back({"General Info", "NetCardID", mac});
  keys.push_back({"General Info", "MPVersion", Format("%x.%02x", 2, 10)});
  // Whole in one replacement: a kill can no longer leave a log without its legends, and one
  // left so by an older run gets the keys it lacks; counters it has stay as they are.
  runlogs::CompleteLogFile(path, keys);
}
