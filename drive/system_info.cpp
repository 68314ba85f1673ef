// The drive's system-information page: geometry, DRAM, capacity and the firmware's
// initialisation error, decoded into the device object.
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "device/sata_cmd.h"
#include "drive/ata_text.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "platform/file_ops.h"
#include "platform/format.h"

namespace {

using atatext::GetU16;
using atatext::GetU32;

constexpr uint32_t kPageSize = 512;
constexpr uint32_t kClearSize = 1024;
constexpr uint32_t kKeyRetryMs = 300;

bool Bit(const uint8_t* page, size_t offset, int bit) { return (page[offset] >> bit & 1) != 0; }

struct ErrorText {
  uint32_t id;
  const char* text;
};

const ErrorText kErrorTexts[] = {
    {0x01, "     Code block program with out error, but read empty."},
    {0x02, "     Code block miss."},
    {0x03, "     ID page read uncorrectable."},
    {0x04, "     HW_SET_FLASH_OVERDRIVE_FAIL."},
    {0x05, "     ID page spare mismatch."},
    {0x07, "     Firmware revision incorrect."},
    {0x08, "     ID page CRC error."},
    {0x0B, "     Code block read abnormal."},
    {0x10, "     HW_INIT_ERR_PLL_NOT_LOCK"},
    {0x20, "     HW_INIT_ERR_FLASH_IO_POWER_FAIL"},
    {0x100, "     HW_INIT_ERR_FLASH_READY_BUSY"},
    {0x200, "     HW_INIT_ERR_CE0_NOT_EXIST"},
    {0x400, "     HW_INIT_ERR_FLASH_NOT_SUPPORT"},
    {0x1001, "     Erase operation time out."},
    {0x1002, "     Program operation time out."},
    {0x1004, "     Read operation time out."},
    {0x4000, "     HW_INIT_ERR_DDR_COMPARE_FAIL"},
};

// The text of a firmware initialisation error; the DDR errors are refined by ErrorInfo.
std::string ErrorIdText(uint32_t id, uint32_t info) {
  if (id == 0x4001) {
    std::string text = "     DDR ECC/CRC/UNC error.";
    if (info == 1) return text + "-ZONE1_DDR_ECC";
    if (info == 2) return text + "-ZONE2_DDR_ECC";
    if (info == 4) return text + "-ZONE3_DDR_ECC";
    if (info == 8) return text + "-ZONE3_INVALID";
    return text;
  }
  if (id == 0x8000) {
    if (info == 1) return "     DDR_SIZE_NO_SUPPORT";
    if (info == 2) return "     DDR_WRITE_TEST_FAIL";
    if (info == 0xFF) return "     DDR_TEST_TIME_OUT";
    return "     HW_INIT_ERR_DDR_INIT_FAIL.";
  }
  for (const ErrorText& e : kErrorTexts) {
    if (e.id == id) return e.text;
  }
  return "Have Error happened, check Error_ID & Error_Info. !!!";
}

// Errors that concern the whole controller rather than single chip enables.
bool IsControllerError(uint32_t id) {
  return id == 0x4001 || id == 0x10 || id == 0x20 || id == 0x100 || id == 0x200 || id == 0x400 ||
         id == 0x4000 || id == 0x8000;
}

// A capacity near a power of two (within 20 %) becomes that power of two.
uint32_t SnapCapacity(uint32_t capacity) {
  for (int k = 1; k <= 21; ++k) {
    double power = static_cast<double>(1u << k);
    if (0.8 * power < capacity && capacity < 1.2 * power) return 1u << k;
  }
  return capacity;
}

}  // namespace

bool CSlotWorker::GetSystemInfo() {
  if (!BuffersReady()) return false;
  uint8_t* page = m_pDataBufB;
  std::memset(page, 0, kClearSize);
  if (!SetAPKey(true, kKeyRetryMs)) return false;
  if (m_pSataCmd->GetSystemInfo(page, 1) == 0) {
    Fail("I_x08", "Issue GetSystemInfo Command Failed.");
    return false;
  }

  int dynamicCE = driveini::ReadInt(g_ParamFDBIniPath, "Options", "AutoCapacity_DynamicCE_En", 0);
  bool dynamic = dynamicCE != 0 && m_wCEMap != 0;
  uint32_t ceCount = dynamic ? static_cast<uint32_t>(std::popcount(m_wCEMap)) : page[0x00];
  // The map's count stands even when the page reports an initialisation error below.
  if (dynamic) m_nCECount = ceCount;

  uint32_t errorInfo = GetU32(page + 0xFC);
  uint32_t errorId = GetU16(page + 0x100);
  if (errorId != 0 && (errorInfo & m_wCEMap) != 0) {
    WriteReport(Format("ErrorID=0x%02x, ErrorInfo=0x%04x", errorId, errorInfo), true);
    Fail("I_x08", ErrorIdText(errorId, errorInfo));
    std::string failLine;
    if (!IsControllerError(errorId)) {
      failLine = "     Fail CE: ";
      for (int ce = 0; ce < 32; ++ce) {
        if (errorInfo >> ce & 1) failLine += Format("%d,", ce);
      }
      WriteReport(failLine, true);
    }
    m_bFailedCE = 0;
    m_strFailedCE.clear();
    if (errorId == 4 && errorInfo != 0) {
      m_bFailedCE = 1;
      m_strFailedCE = atatext::TrimLeft(failLine);
    }
    return false;
  }

  m_nCECount = ceCount;
  if (page[0x00] > m_nMaxFlashNumber) m_nMaxFlashNumber = page[0x00];
  m_nSysInfo01 = page[0x01];
  m_nFlashLayoutCode = page[0x02];
  m_nCENumberMode = page[0x02];
  m_dwDDRSizeMB = page[0x03] < 32 ? 1u << page[0x03] : 0;
  m_nSysWord04A = GetU16(page + 0x04);
  m_nSysWord04B = m_nSysWord04A;
  m_nDiePerCE = page[0x06];
  m_bSysInfo07Bit1 = (page[0x07] >> 1) != 0;
  m_bSysInfo07Bit2 = (page[0x07] >> 2) != 0;
  m_dwSysInfo10 = GetU32(page + 0x10);
  m_nBlocksPerCE = GetU32(page + 0x1C);
  m_nPageSectors = GetU32(page + 0x28);
  m_nSysInfo4A = page[0x4A];
  for (int i = 0; i < 8; ++i) m_adwSysInfo5C[i] = GetU32(page + 0x5C + 4 * i);
  char dash[3] = {static_cast<char>(page[0xC9]), static_cast<char>(page[0xCA]), '\0'};
  m_nDashVersion = std::atoi(dash);
  m_nPlaneBlockCount = GetU16(page + 0xCC);
  m_nBlocksPerPlane = GetU32(page + 0xD0);
  m_dwBlockSizeValue = GetU32(page + 0xD4);
  m_dwBlockValueB = GetU32(page + 0xD8);

  m_bUniqueIDKindB = m_bUniqueIDKindB2 = m_bUniqueIDKindC = m_bUniqueIDKindA = 0;
  m_bUniqueIDKindD = 0;
  if (Bit(page, 0xE1, 7)) {
    m_bUniqueIDKindB = 1;
    m_bUniqueIDKindB2 = 1;
  } else if (Bit(page, 0xDD, 2)) {
    m_bUniqueIDKindC = 1;
  } else if (Bit(page, 0xDE, 2)) {
    m_bUniqueIDKindA = 1;
  } else if (Bit(page, 0xDD, 1)) {
    m_bUniqueIDKindD = 1;
  }
  m_bFlashFamily2 = m_bFlashFamily4 = m_bFlashFamily6 = 0;
  if (Bit(page, 0xE2, 2)) {
    m_bFlashFamily2 = 1;
  } else if (Bit(page, 0xE2, 4)) {
    m_bFlashFamily4 = 1;
  } else if (Bit(page, 0xE2, 6)) {
    m_bFlashFamily6 = 1;
  }
  m_bSysInfoE3Bit2 = Bit(page, 0xE3, 2);
  m_bTwoPlane = Bit(page, 0xE4, 1);
  m_bPageSize4K = Bit(page, 0xE4, 2);
  m_bPageSize8K = Bit(page, 0xE4, 3);
  m_bSysInfoE4Bit5 = Bit(page, 0xE4, 5);
  m_bMLCFlash = Bit(page, 0xE5, 3);
  m_bSLCFlash = Bit(page, 0xE5, 4);
  m_bTLCFlash = Bit(page, 0xE5, 5);
  m_bPageSize2K = Bit(page, 0xE5, 6);
  m_bFlashNotSupported = Bit(page, 0xE6, 4);
  m_bSysInfoE7Bit0 = Bit(page, 0xE7, 0);
  m_bPageSize16K = Bit(page, 0xE7, 5);
  m_bSysInfoE7Bit7 = Bit(page, 0xE7, 7);
  m_bSysInfoE8Bit0 = Bit(page, 0xE8, 0);
  m_bSysInfoE8Bit6 = Bit(page, 0xE8, 6);
  m_bFourPlane = Bit(page, 0xE8, 7);
  m_bDPSTable = Bit(page, 0xE9, 0);
  m_dwErrorInfo = errorInfo;
  m_wErrorID = static_cast<uint16_t>(errorId);
  m_bSysInfo136Clear = !Bit(page, 0x136, 0);
  m_dwDDRSectors = GetU32(page + 0x138);
  m_dwSysInfo148 = GetU32(page + 0x148);
  m_dwSysInfo14C = GetU32(page + 0x14C);
  m_qwCEPresentMap = uint64_t{m_dwSysInfo14C} << 32 | m_dwSysInfo148;
  m_nDieSizeCode = page[0x169];
  m_nMaxBadPerPlane = page[0x16A];
  m_nRdtLoopCount = page[0x16D];
  m_nRdtLoopCount2 = page[0x16D];
  m_nRdtFastPageLoop = page[0x16E];
  m_nRdtLoopTotal = uint32_t{page[0x16D]} + page[0x16E];
  m_nSysInfo1D0 = GetU16(page + 0x1D0);
  m_nSysInfo1DA = page[0x1DA];
  m_nSysInfo1DB = page[0x1DB];

  m_nPlaneCount = m_bFourPlane ? 4 : m_bTwoPlane ? 2 : 1;
  auto bySize = [&](CellPage k16, CellPage k8, CellPage k4, CellPage k2, CellPage plain) {
    if (m_bPageSize16K) return k16;
    if (m_bPageSize8K) return k8;
    if (m_bPageSize4K) return k4;
    if (m_bPageSize2K) return k2;
    return plain;
  };
  if (m_bMLCFlash) {
    m_eCellPage = bySize(CellPage::kMlc16K, CellPage::kMlc8K, CellPage::kMlc4K, CellPage::kMlc2K,
                         CellPage::kMlc);
  } else if (m_bSLCFlash) {
    m_eCellPage = bySize(CellPage::kSlc16K, CellPage::kSlc8K, CellPage::kSlc4K, CellPage::kSlc2K,
                         CellPage::kSlc);
  } else if (m_bTLCFlash) {
    m_eCellPage = m_bPageSize16K  ? CellPage::kTlc16K
                  : m_bPageSize8K ? CellPage::kTlc8K
                                  : CellPage::kNone;
  } else {
    m_eCellPage = CellPage::kNone;
  }

  // Capacities in MiB; the products are taken in 64 bits so that large drives do not wrap.
  uint64_t blocksA = m_nBlocksPerPlane;
  if (m_bFlashFamily6 && blocksA >= 512) blocksA &= ~uint64_t{511};
  uint32_t capacity = static_cast<uint32_t>((blocksA * m_dwBlockSizeValue) >> 11);
  if (!m_bFlashFamily6) capacity = SnapCapacity(capacity);
  if (dynamic && dynamicCE == 1) {
    std::string single =
        driveini::ReadTrimmed(g_ParamFDBIniPath, "Flash Info", "Flh_SingleCE_Capacity", "", 40);
    capacity = ceCount * static_cast<uint32_t>(std::atoi(single.c_str()));
  }
  m_PhysicalSize = capacity;
  m_dwSecondCapacity =
      static_cast<uint32_t>((uint64_t{m_dwBlockValueB} * m_dwBlockSizeValue) >> 11);
  m_nTotalBlocks = m_nBlocksPerCE * m_nCECount;
  m_nPlaneCount2 = m_nPlaneCount;

  if (driveini::ReadInt(g_ParamIniPath, "Options", "DownLoadInfo", 0) == 1) {
    std::string path = Format("%sSystemInfo-%d.bin", m_strBinInfoFolder.c_str(), m_nSlotNo);
    std::FILE* file = platform::OpenFile(path, "wb");
    if (file == nullptr) {
      Fail("A_x08", "Open SystemInfo Save File Failed !!");
      return false;
    }
    std::fwrite(page, 1, kPageSize, file);  // a short write is not checked
    std::fclose(file);
  }
  return true;
}
