#include "drive/slot_worker.h"

#include <cstdlib>
#include <new>

#include "device/sata_cmd.h"
#include "drive/ini_access.h"
#include "drive/page_memory.h"
#include "drive/path_globals.h"
#include "drive/station_utils.h"
#include "platform/format.h"
#include "ui/backend.h"

namespace {

const char* const kMacAddressFile = ".\\PC_MAC_Address.txt";

// The code a step fails with when the object lacks a buffer: the system's memory failure.
const char* const kNoMemoryCode = "I_x51";
const char* const kNoMemoryMessage = "Cannot allocate page memory !";

}  // namespace

CSlotWorker::CSlotWorker(int port, int runMode, int slotNo, const std::string& reportRoot,
                         void* msgWnd, void* /*unused*/)
    : m_nPort(static_cast<uint32_t>(port)),
      m_nRunMode(static_cast<uint32_t>(runMode)),
      m_nSlotNo(static_cast<uint32_t>(slotNo)),
      m_pMsgWnd(msgWnd) {
  m_nTestStation = static_cast<uint32_t>(GetTestStation());

  char driveLetter = g_CurrentFolder.empty() ? 'C' : g_CurrentFolder[0];
  m_strSNStorePath = Format("%c:\\%s", driveLetter, "SATA_Setting.ini");
  m_strReportRoot = reportRoot;
  m_strReportFolder = Format("%s\\D_Reports\\", m_strReportRoot.c_str());
  m_strRecordSNPath = Format("%s\\%s", m_strReportRoot.c_str(), "SATA_RecordSN.ini");
  m_strBinInfoFolder = Format("%s\\BINInfo\\", m_strReportRoot.c_str());

  m_strReportBaseName = driveini::ReadTrimmed(kMacAddressFile, "PC Info", "MAC_Address", "", 20);
  if (m_strReportBaseName.empty()) m_strReportBaseName = driveini::ComputerName(16);

  ApplyLogFileNames();

  m_bDevSlp = driveini::ReadInt(g_ParamIniPath, "Options", "DEVSLP_Control", 0) == 1 ? 1 : 0;
  m_bControllerSupported = 1;
  m_bTesterPower = 1;

  AllocateBuffers(kRunWorkBuffer1Size);
  LoadAccessKeySetting();

  int standBy = driveini::ReadInt(g_ParamIniPath, "Current Check", "Statistics_StandBy", 0);
  int wr = driveini::ReadInt(g_ParamIniPath, "Current Check", "Statistics_WR", 0);
  m_bIdleCurrentStat = standBy != 0 ? 1 : 0;
  m_bWRCurrentStat = wr != 0 ? 1 : 0;
  m_strIdleCurrentStat = m_bIdleCurrentStat ? "0000" : "NoRecord";
  m_strWRCurrentStat = m_bWRCurrentStat ? "0000" : "NoRecord";
  int delay = driveini::ReadInt(g_ParamIniPath, "Options", "PowerOnDelayTime", 0);
  m_nPowerOnDelay = delay > 0 ? static_cast<uint32_t>(delay / 10) : 0;

  InitFrameMarkers();
}

CSlotWorker::CSlotWorker(int port, int deviceKind, const std::string& folder, bool /*unused*/,
                         bool testerPower)
    : m_nPort(static_cast<uint32_t>(port)) {
  m_strPageFolder = folder;
  m_nDeviceKind = static_cast<uint32_t>(deviceKind);
  m_nTestStation = static_cast<uint32_t>(GetTestStation());
  m_bControllerSupported = deviceKind == 11 ? 1 : 0;
  m_bTesterPower = testerPower ? 1 : 0;
  AllocateBuffers(kPageWorkBuffer1Size);
  LoadAccessKeySetting();
  InitFrameMarkers();
}

CSlotWorker::~CSlotWorker() {
  pagememory::Release(m_pWorkBuf1);
  pagememory::Release(m_pWorkBuf2);
  delete[] m_pStrArray;
  pagememory::Release(m_pInfoBlock);
  pagememory::Release(m_pInfoBlock2);
  pagememory::Release(m_pDataBufABase);
  pagememory::Release(m_pDataBufBBase);
  pagememory::Release(m_pDataBufCBase);
  delete m_pFileUtil;
  delete m_pSataCmd;
  std::free(m_pBlockInfo1);
  std::free(m_pBlockInfo2);
  m_pBlockInfo1 = nullptr;
  m_pBlockInfo2 = nullptr;
}

void CSlotWorker::AllocateBuffers(uint32_t workBuffer1Size) {
  m_nWorkBuf1Size = workBuffer1Size;
  m_pWorkBuf1 = pagememory::Allocate(workBuffer1Size);
  m_pWorkBuf2 = pagememory::Allocate(kWorkBuffer2Size);
  m_pStrArray = new (std::nothrow) std::string[kStringArraySize];
  m_pInfoBlock = pagememory::Allocate(kInfoBlockSize);
  m_pInfoBlock2 = pagememory::Allocate(kInfoBlockSize);
  bool ok = m_pWorkBuf1 && m_pWorkBuf2 && m_pStrArray && m_pInfoBlock && m_pInfoBlock2;

  struct {
    uint8_t** working;
    uint8_t** base;
    uint32_t size;
  } data[] = {{&m_pDataBufA, &m_pDataBufABase, kDataBufferASize},
              {&m_pDataBufB, &m_pDataBufBBase, kDataBufferBSize},
              {&m_pDataBufC, &m_pDataBufCBase, kDataBufferCSize}};
  for (auto& d : data) {
    *d.base = pagememory::Allocate(d.size);
    *d.working = *d.base;
    if (!*d.base) {
      // One box per failed buffer; construction goes on.
      ui::MessageBox(kNoMemoryMessage, ui::kMbOk);
      ok = false;
    }
  }

  m_pFileUtil = new (std::nothrow) CFileUtil;
  m_pSataCmd = new (std::nothrow) CSataCmd(m_nPort);
  m_bAllocFailed = !(ok && m_pFileUtil && m_pSataCmd);
}

bool CSlotWorker::BuffersReady() {
  if (!m_bAllocFailed) return true;
  Fail(kNoMemoryCode, kNoMemoryMessage);
  return false;
}

void CSlotWorker::InitFrameMarkers() {
  m_FrameMarker[0] = 0x22;
  m_FrameMarker[1] = 0;
  m_FrameMarker[2] = 0;
  m_FrameMarker[3] = 0x58;
}

void CSlotWorker::SetLogFileNames(int testStation) {
  m_nTestStation = static_cast<uint32_t>(testStation);
  ApplyLogFileNames();
}

void CSlotWorker::ApplyLogFileNames() {
  const char* root = m_strReportRoot.c_str();
  if (m_nRunMode == 1 || m_nRunMode == 4) {
    m_strTotalLogPath = Format("%s\\Total_Init.log", root);
    m_strErrorLogPath = Format("%s\\Error_Init.log", root);
  } else {
    m_strTotalLogPath = Format("%s\\Total_Debug.log", root);
    m_strErrorLogPath = Format("%s\\Error_Debug.log", root);
  }
}

void CSlotWorker::Fail(const char* code, const std::string& message) {
  m_strErrorCode = code;
  m_strErrorMsg = message;
}
