// The MP flow: takes a drive in whatever code it runs to a finished product, or stops at the
// first failing step with its code. This file holds the frame (stage order, the loop of
// TestInFinity, the failure exits) and the stages up to the channel check; the preparation by
// firmware state is in flow_mp_prepare.cpp, the production and finish in flow_mp_finish.cpp.
#include <cstring>
#include <string>

#include "device/route_state.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "jobs/flow_common.h"
#include "jobs/flow_mp_state.h"
#include "jobs/test_job.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "ui/control.h"

namespace {

// The run lock around one scope; a job without a lock runs unguarded.
class MpLock {
 public:
  explicit MpLock(platform::CriticalSection* lock) : m_lock(lock) {
    if (m_lock) m_lock->Enter();
  }
  ~MpLock() {
    if (m_lock) m_lock->Leave();
  }
  MpLock(const MpLock&) = delete;
  MpLock& operator=(const MpLock&) = delete;

 private:
  platform::CriticalSection* m_lock;
};

}  // namespace

bool CTestJob::MpFail(MPFlowState& s, uint8_t showMessage, int32_t state) {
  m_strErrorCode = s.dev->m_strErrorCode;
  if (m_pResultCode) *m_pResultCode = m_strErrorCode;
  FinishFail(showMessage, state, m_strErrorCode, s.dev->m_strErrorMsg, s.countText);
  return false;
}

bool CTestJob::MpFailWith(MPFlowState& s, const char* code, const std::string& message,
                          uint8_t showMessage) {
  s.dev->m_strErrorCode = code;
  s.dev->m_strErrorMsg = message;
  s.dev->WriteErrorReport();
  return MpFail(s, showMessage);
}

uint8_t CTestJob::DoMPFlow() {
  MPFlowState s;
  s.dev = m_pDevice;
  CSlotWorker* dev = s.dev;
  if (!s.blockInfo) {
    m_strErrorCode = dev->m_strErrorCode = "I_x51";
    dev->m_strErrorMsg = "Cannot allocate page memory !";
    if (m_pResultCode) *m_pResultCode = m_strErrorCode;
    SetSlotStatus(0, m_strErrorCode, dev->m_strErrorMsg);
    return 0;
  }

  // Stage 1: start.
  s.dynamicCE =
      driveini::ReadInt(g_ParamFDBIniPath, "Options", "AutoCapacity_DynamicCE_En", 0) != 0;
  s.polling = driveini::ReadInt(g_ParamIniPath, "Options", "use_polling", 0) == 1;
  s.startClock = platform::ProgramClock();
  dev->WriteReport("START");

  if (!MpSerialNumber(s)) return 0;
  if (!MpSettingsAndInputs(s)) return 0;
  if (!MpBringUpAndChannels(s)) return 0;

  for (;;) {
    if (!MpRunningCodeAndGuards(s)) return 0;
    if (!MpPrepareByFirmwareState(s)) return 0;
    if (!MpFollowUp(s)) return 0;
    if (!MpBadBlockScan(s)) return 0;
    if (!MpInfoBlockAndPreFormat(s)) return 0;
    if (!MpFirmwareToFlash(s)) return 0;
    if (!s.shortRun) {
      if (!MpPostProductionTests(s)) return 0;
      if (!MpCapacityAndIdentity(s)) return 0;
    }
    // Stage 16: TestInFinity repeats the production from the running-code check.
    if (driveini::ReadInt(g_ParamIniPath, "RD Debug", "TestInFinity", 0) == 0) break;
  }
  if (!MpFirmwareBinChecks(s)) return 0;
  return MpFinish(s);
}

// Stage 2: the drive's serial number, handed out one slot at a time.
bool CTestJob::MpSerialNumber(MPFlowState& s) {
  CSlotWorker* dev = s.dev;
  MpLock lock(m_pRunLock);
  auto direct = [&]() {
    m_strErrorCode = dev->m_strErrorCode;
    if (m_pResultCode) *m_pResultCode = m_strErrorCode;
    SetSlotStatus(0, m_strErrorCode, dev->m_strErrorMsg);
    return false;
  };
  bool kept = false;
  if (driveini::ReadInt(kRUZeriSettingPath, "General Info", "KeepSN", 0) != 0) {
    uint8_t identify[512] = {};
    if (!dev->CheckRunningCode(3, false, true, std::string(), identify)) return direct();
    if (identify[0] != 0) {
      dev->WriteReport("Keep SN is Enable", true);
      // Words 10-19: the ATA serial-number field, high byte first in each word.
      std::string serial;
      for (int b = 20; b < 40; b += 2) {
        serial += static_cast<char>(identify[b + 1]);
        serial += static_cast<char>(identify[b]);
      }
      serial = driveini::Trim(serial);
      dev->m_strDriveSN = serial;
      dev->m_strSNWork2 = serial;
      dev->WriteReport(Format("Serial Number write to infoblock: %s", serial.c_str()), true);
      kept = true;
    }
  }
  if (!kept && !dev->WriteInfoBlock(true, false, nullptr, false)) return direct();
  return true;
}

// Stages 3 and 4: settings report, bin-type table, the slot's inputs.
bool CTestJob::MpSettingsAndInputs(MPFlowState& s) {
  CSlotWorker* dev = s.dev;
  dev->WriteSettingsReport();
  int skipClass = driveini::ReadInt(g_ParamIniPath, "Options", "SkipCheckINIBinClass", 0);
  if (!dev->CheckBinTypeTable(false)) {
    dev->m_strErrorCode = "S_x30";
    if (skipClass != 0) {
      dev->WriteReport("INI class & Bintype Fail !!", true);
    } else {
      return MpFailWith(s, "S_x30", "INI class & Bintype Fail !!", 1);
    }
  }

  // The station PC's address is read into the job's text as it always was; nothing uses it.
  m_strMpText = driveini::ReadText(".\\PC_MAC_Address.txt", "PC Info", "MAC_Address", "", 21);
  s.keepDeviceInfo = driveini::ReadInt(g_ParamIniPath, "Special", "Keep_Device_Info", 0) == 1;
  std::string map = driveini::ReadTrimmed(g_ParamIniPath, "Options", "CHCEMap", "", 11);
  if (!map.empty()) {
    s.uiCHCEMap = static_cast<uint16_t>(std::strtoul(map.c_str(), nullptr, 16));
    dev->WriteReport(Format("UI CHCE Map : %X", s.uiCHCEMap), true);
  }
  return true;
}

// Stages 5 and 6: bring-up, controller version, channel and CE population.
bool CTestJob::MpBringUpAndChannels(MPFlowState& s) {
  CSlotWorker* dev = s.dev;
  FlowProgress(5);
  if (!gbU2AMode && !dev->BringUpDevice(1)) {
    bool noCard = dev->m_strErrorCode == "P_A01" || dev->m_strErrorCode == "P_x01";
    return MpFail(s, 1, noCard ? 4 : 0);
  }
  FlowProgress(5);
  if (!dev->CheckICVer()) return MpFailWith(s, "I_V01", "IC ver error!!", 1);

  uint8_t page[512] = {};
  if (!dev->ReadInfoPage512(page)) return true;
  ChannelCount count = CountChannelRecords(page);
  dev->m_nCECount = count.Total();
  if (driveini::ReadInt(kRUZeriSettingPath, "General Info", "ChkCHCE", 1) == 1 &&
      count.Unsupported()) {
    return MpFailWith(s, "S_x19", "Not Support one CH!", 0);
  }
  return true;
}
