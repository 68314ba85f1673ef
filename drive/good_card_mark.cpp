// The good-card mark: the last byte of the drive's info block, where every station a drive
// passes leaves its bit so that a later station can refuse a drive that skipped a stage.
//
// Info block bytes used: 0-5 maker mark "Kestro"; 510 bit 0 the drive was in an RMA test;
// 511 the mark: 0x01 MP, 0x02 QC, 0x04 burn-in, 0x10 PC burn-in, 0x20 upload, 0x80 NTFS.
#include <cstring>

#include "device/sata_cmd.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "drive/step_letter.h"
#include "platform/clock.h"
#include "platform/format.h"

namespace {

constexpr uint32_t kMarkByte = 511;
constexpr uint32_t kRmaByte = 510;
constexpr uint32_t kKeyDelayMs = 300;

uint8_t StageBits(int stage) {
  switch (stage) {
    case 1:
      return 0x01;
    case 2:
      return 0x02;
    case 3:
      return 0x05;
    case 4:
      return 0x10;
    default:
      return 0x00;
  }
}

}  // namespace

bool CSlotWorker::GoodCardMark(int stage) {
  if (!BuffersReady()) return false;
  if (m_bControllerSupported) {
    m_pInfoBlock[kMarkByte] |= StageBits(stage);
    m_pInfoBlock[kMarkByte] |= static_cast<uint8_t>(m_nGoodCardMark);
  }
  std::memset(m_pDataBufB, 0, kInfoBlockSize);
  std::memcpy(m_pDataBufB, m_pInfoBlock, kInfoBlockSize);
  auto failQ = [&]() {
    ReplaceStepLetter(m_strErrorCode, 'Q');
    WriteErrorReport();
    return false;
  };
  if (!CheckCapacity(true)) return failQ();
  if (!SetAPKey(true, kKeyDelayMs)) {
    platform::Sleep(500);
    if (!SetAPKey(true, kKeyDelayMs)) return failQ();
  }
  if (m_pSataCmd->DirectWriteInfoBlock(m_pDataBufB, 0) == 0) {
    Fail("I_Q10", "Issue Write Info Block Command Failed.");
    WriteErrorReport();
    return false;
  }
  platform::Sleep(300);
  if (!SetAPKey(true, kKeyDelayMs)) return failQ();
  WriteReport("GoodCard Mark OK.");
  return true;
}

bool CSlotWorker::CheckGoodCardMark(bool needMp, bool needQc, bool needBurnIn, bool needPcBurnIn) {
  if (!BuffersReady()) return false;
  uint8_t mark = m_pInfoBlock[kMarkByte];
  struct Need {
    bool need;
    uint8_t bit;
    const char* stage;
  };
  const Need needs[] = {{needMp, 0x01, "NOT pass PreTest-Init stage!!"},
                        {needQc, 0x02, "NOT pass QC stage!!"},
                        {needBurnIn, 0x04, "NOT pass (Self_)BurnIn stage!!"},
                        {needPcBurnIn, 0x10, "NOT pass PC BurnIn Test!!"}};
  for (const Need& n : needs) {
    if (n.need && (mark & n.bit) == 0) {
      Fail("P_x02", Format("Good Card Mark NOT enable(%02x), %s", mark, n.stage));
      return false;
    }
  }
  if (m_nTestStation == 5) {
    if ((mark & 0x20) != 0 && driveini::ReadInt(g_ParamIniPath, "Options", "RunUpLoad", 0) == 0) {
      Fail("S_x18", "Have UpLoad Good Mark but don't set RunUpLoad on param.ini file!!");
      return false;
    }
    if (driveini::ReadInt(g_ParamIniPath, "Options", "RMATest", 0) == 0 &&
        (m_pInfoBlock[kRmaByte] & 0x01) != 0) {
      Fail("S_x23", "Testing sample have do RMA Test!!");
      return false;
    }
  }
  return true;
}

bool CSlotWorker::ReadSecondSystemInfoPage() {
  m_nGoodCardMark = 0;
  if (m_bControllerSupported && m_bRdtFwRunning) return true;
  if (!BuffersReady()) return false;
  if (!SetAPKey(true, kKeyDelayMs)) {
    ReplaceStepLetter(m_strErrorCode, 'D');
    WriteErrorReport();
    return false;
  }
  // The page is cleared first, so a failed read can only pass on a mark the drive sent now.
  std::memset(m_abDriveInfoBlock, 0, sizeof(m_abDriveInfoBlock));
  if (!m_pSataCmd->DirectReadInfoBlock(m_abDriveInfoBlock, 0)) {
    if (std::memcmp(m_abDriveInfoBlock, "Kestro", 6) != 0) {
      Fail("I_D45", "Issue ReadInfoPage Command Failed!!!");
      WriteErrorReport();
      return false;
    }
    WriteReport("Read Second SystemInfo.");
  }
  std::memcpy(m_pInfoBlock, m_abDriveInfoBlock, kInfoBlockSize);
  if (m_bControllerSupported) m_nGoodCardMark = m_pInfoBlock[kMarkByte];
  switch (m_nTestStation) {
    case 1:
    case 3:
    case 4:
    case 7:
    case 8:
    case 9:
      m_nGoodCardMark &= 0x05;
      break;
    default:
      break;
  }
  return true;
}
