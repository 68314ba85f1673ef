// Stage 2 of the RDT flow: by the code the controller ran, it is brought to boot code with the
// chosen image in program RAM; the previous RDT information (ReRDT) and the 3rd-party table
// (SortRDT) are taken over, and every block is erased.
#include <cstring>

#include "device/route_state.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "jobs/flow_qc_rdt_common.h"
#include "jobs/flow_rdt_state.h"
#include "jobs/test_job.h"
#include "platform/format.h"
#include "ui/control.h"

namespace {

constexpr uint32_t kReRDT = 7;
constexpr uint32_t kSortRDT = 9;

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

void CTestJob::RdtFreeTables() {
  m_pDevice->m_pBlockStatusMap.reset();
  m_pDevice->m_nBlockStatusMapSize = 0;
  m_pDevice->m_pRaw3rdBbt.reset();
  m_pDevice->m_nRaw3rdBbtSize = 0;
}

// RDT information record, as far as this flow reads it:
//   offset 12  u16 LE  bit 2 kept for the pre-format
//   offset 14  u8      low nibble 4: the previous RDT ended in state 4
//   offset 19  u16 LE  CE map of the previous RDT (unaligned)
void CTestJob::RdtReadPreviousInfo(RdtFlowState& s) {
  if (m_nTestStation != kReRDT) return;
  CSlotWorker* dev = m_pDevice;
  uint8_t info[64] = {};
  if (!dev->ReadRDTInfo(info, nullptr)) {
    dev->m_wCEMap = 0;
    s.runInfoCEMap = 0;
    dev->m_bRdtInfoBit2 = 0;
    dev->m_bRdtInfoValid = 0;
    return;
  }
  dev->m_bRdtInfoBit2 = (Le16(info + 12) >> 2) & 1;
  dev->m_bRdtInfoValid = 1;
  s.runInfoCEMap = Le16(info + 19);
  dev->m_wCEMap = s.runInfoCEMap;
  if (s.runInfoCEMap != 0) {
    dev->WriteReport(Format("Run Info CHCE Map : %X", s.runInfoCEMap), true);
  }
  if ((info[14] & 0x0F) == 4) dev->m_bRdtInfoState4 = 1;
}

// Table parameter record P, as far as the sort reads it:
//   offset 36  u32 LE  factor of the cleared length
//   43, 44, 45 u8      factors of the cleared length
//   offset 46  u16 LE  table length in 512-byte units
bool CTestJob::RdtSortTable(RdtFlowState& s) {
  int skipSort = qcrdt::ParamInt("Options", "SkipSortBBT", 0);
  if (m_nTestStation != kSortRDT) return true;
  CSlotWorker* dev = m_pDevice;
  auto tableFailure = [&]() {
    RdtFreeTables();
    SetSlotStatus(0, dev->m_strErrorCode, dev->m_strErrorMsg);
    return RdtExit(1, 0);
  };
  uint8_t param[64] = {};
  uint8_t blank[64] = {};
  if (!dev->ReadBBT(param, nullptr)) return tableFailure();
  // Both lengths come from the drive: what the table read cannot hold is refused, never overrun.
  uint64_t fill = static_cast<uint64_t>(Le16(param + 46)) * 512;
  uint64_t cleared = static_cast<uint64_t>(param[43]) * param[44] * param[45] * Le32(param + 36);
  uint64_t have = dev->m_pBlockStatusMap ? dev->m_nBlockStatusMapSize : 0;
  if (!dev->m_pBlockStatusMap || fill > have || cleared > have) {
    dev->m_strErrorCode = "F_T32";
    dev->m_strErrorMsg = "BBT table size is over the buffer !!!";
    dev->WriteErrorReport();
    return tableFailure();
  }
  uint8_t* table = dev->m_pBlockStatusMap.get();
  std::memset(table, 0xFF, static_cast<size_t>(fill));
  std::memset(table, 0, static_cast<size_t>(cleared));
  uint32_t rawSize = 0;
  s.thirdTableFound = dev->Read3rdBBT(table, param, nullptr, &rawSize);
  if (skipSort == 0) {
    if (s.thirdTableFound) {
      bool written = dev->WriteBBT(table, blank, param, &s.tableChecksum, 1);
      dev->m_pRaw3rdBbt.reset();
      dev->m_nRaw3rdBbtSize = 0;
      if (!written) return tableFailure();
    } else {
      dev->m_strErrorCode = "F_x50";
      m_strErrorCode = "F_x50";
      dev->WriteReport("Check Thrid Party BBT fail!", true);
      dev->WriteErrorReport();
      return tableFailure();
    }
  }
  RdtFreeTables();
  return true;
}

bool CTestJob::RdtScanWindow() {
  if (qcrdt::ParamInt("Options", "Skip_Scan_Window_Test", 0) != 0) return true;
  return m_pDevice->ScanWindow() || RdtExit(0, 0);
}

bool CTestJob::RdtReload(RdtFlowState& s, uint8_t exitSerial) {
  CSlotWorker* dev = m_pDevice;
  if (!gbU2AMode && !dev->DevSlpControl(true, false, m_bDevSlp)) {
    dev->m_strErrorCode = qcrdt::ReplaceStepLetter(dev->m_strErrorCode, 'I');
    return RdtExit(exitSerial, 0);
  }
  if (!dev->ForceToBootCode()) return RdtExit(exitSerial, 0);
  if (!dev->CheckRunningCode(0, false, true, std::string(), nullptr)) return RdtExit(exitSerial, 0);
  if (!dev->IspToPram(s.rdtImage)) return RdtExit(exitSerial, 0);
  return true;
}

bool CTestJob::RdtErase(RdtFlowState& s, bool flashBranch) {
  CSlotWorker* dev = m_pDevice;
  int eraseType = GetEraseType();
  if (flashBranch) {
    if (eraseType == 9) s.preFormatOption = false;
    if (eraseType != 17 && eraseType != 1) dev->m_nScanMode = 0;
  }
  if (qcrdt::ParamInt("Options", "SkipCEMapAtEraseAll", 0) == 0) {
    if (eraseType == 9) s.runInfoCEMap = 0;
    if (s.runInfoCEMap != 0) {
      dev->SetCEMap(s.runInfoCEMap, false);
    } else if (s.uiCEMap != 0) {
      dev->SetCEMap(s.uiCEMap, false);
    }
  }
  if (dev->m_bRdtInfoState4) eraseType = 0;
  if (!dev->EraseAllBlock(static_cast<uint8_t>(eraseType), true, m_pProgressBar, 10,
                          s.usePolling)) {
    return RdtExit(0, 0);
  }
  return true;
}

bool CTestJob::RdtCodeStateStage(RdtFlowState& s) {
  CSlotWorker* dev = m_pDevice;
  if (dev->m_bMCodeRunning) {
    RdtReadPreviousInfo(s);
    if (!RdtSortTable(s) || !RdtErase(s, false)) return false;
    s.preFormatOption = m_nTestStation == kReRDT;
  }
  if (dev->m_bBootCodeRunning) {
    if (!dev->IspToPram(s.rdtImage)) return RdtExit(0, 0);
    RdtReadPreviousInfo(s);
    if (!RdtSortTable(s) || !RdtScanWindow() || !RdtReload(s, 1) || !RdtErase(s, false)) {
      return false;
    }
    s.preFormatOption = m_nTestStation == kReRDT;
  }
  if (!dev->CheckFlash(1, false, nullptr)) return RdtExit(0, 0);
  if (m_pProgressBar) m_pProgressBar->SetPos(20);
  if (!dev->m_bFlashCodeRunning) return true;

  if (!dev->ForceToBootCode()) return RdtExit(0, 0);
  if (!dev->CheckRunningCode(0, false, true, std::string(), nullptr)) return RdtExit(0, 0);
  if (!dev->CheckFlashID()) {
    SetOwnFailure("I_V02", "Controller version is not correct!!");
    return RdtExit(0, 0);
  }
  if (!dev->IspToPram(s.rdtImage)) return RdtExit(0, 0);
  RdtReadPreviousInfo(s);
  if (!RdtSortTable(s) || !RdtScanWindow() || !RdtReload(s, 1) || !RdtErase(s, true)) {
    return false;
  }
  if (!gbU2AMode) {
    if (!dev->DevSlpControl(true, false, m_bDevSlp)) {
      dev->m_strErrorCode = qcrdt::ReplaceStepLetter(dev->m_strErrorCode, 'I');
      return RdtExit(0, 0);
    }
    if (!dev->CheckRunningCode(0, false, true, std::string(), nullptr)) return RdtExit(0, 0);
  } else if (!dev->ForceToBootCode()) {
    return RdtExit(0, 0);
  }
  if (!dev->IspToPram(s.rdtImage)) return RdtExit(0, 0);
  return true;
}
