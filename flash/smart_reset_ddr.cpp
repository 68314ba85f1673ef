// SMART reset and the write-read test of the drive's DRAM.
#include <algorithm>
#include <cstring>

#include "device/sata_cmd.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "platform/clock.h"
#include "platform/format.h"

namespace {

constexpr uint32_t kPollMs = 300;
constexpr int64_t kSmartResetLimitMs = 20000;
constexpr uint32_t kSector = 512;
constexpr uint32_t kDramUnit = 128;
constexpr uint32_t kDramUsb3Unit = 256;
constexpr uint32_t kDramMaxUnit = 256;  // the DRAM commands' count field is 8 bits wide
constexpr uint32_t kDramProbeSectors = 255;
constexpr int kDefaultDdrSizeMB = 32;

}  // namespace

bool CSlotWorker::ResetSmart() {
  if (!BuffersReady()) return false;
  if (!SetAPKey(true, 300)) return FailCalledStep('U');
  if (!m_pSataCmd->ResetSmart()) {
    return FailWithReport("I_U77", "Issue Reset_Smart Command Failed !!!");
  }
  int64_t t0 = platform::ProgramClock();
  for (;;) {
    platform::Sleep(kPollMs);
    uint8_t state = 0;
    uint16_t word = 0;
    if (!GetCardState(&state, &word, true)) return FailCalledStep('U');
    switch (state) {
      case 0x50:
        return true;
      case 0x51:
        return FailWithReport("I_U77", "Reset_Smart Failed , Card State Is 0x51");
      case 0x00:
        return FailWithReport("I_U77", "Reset_Smart Fail , Card State Is 0x00");
      case 0xFF:
        return FailWithReport("I_U77", "Reset_Smart Fail , Card State Is 0xFF");
      default:
        break;
    }
    if (platform::ProgramClock() - t0 > kSmartResetLimitMs) {
      return FailWithReport("I_U77", "Reset_Smart Timeout");
    }
  }
}

bool CSlotWorker::SDRWriteReadTest(ui::Control* progress, int share, bool onlySize) {
  if (!BuffersReady()) return false;
  m_bUsb3Transfer = 0;
  const int quantum = share / 2;
  int64_t started = platform::ProgramClock();
  if (!GetSystemInfo()) return FailCalledStep('S');
  int configured = driveini::ReadInt(g_ParamIniPath, "Options", "DDRSize", kDefaultDdrSizeMB);
  if (configured < 0 || static_cast<uint32_t>(configured) != m_dwDDRSizeMB) {
    return FailWithReport("D_S01", Format("Wrong DDR Size.(Ini:%d-Get:%d)", configured,
                                          static_cast<int>(m_dwDDRSizeMB)));
  }
  if (onlySize) return true;

  WriteReport(Format("Do SDR Write/Read Test, SDR Size= %d MB", static_cast<int>(m_dwDDRSizeMB)),
              true);
  FillRandom(m_pDataBufA, kDramUnit * kSector);
  if (m_nTesterKind >= 4 && m_bNewTester && m_nUSBGen == 3) {
    std::memset(m_pDataBufA, 0, kDramProbeSectors * kSector);
    if (m_pSataCmd->DmaWriteDDR(m_pDataBufA, kDramProbeSectors, 0)) {
      m_bUsb3Transfer = 1;
      WriteReport("SATA3 Tester, enable USB3-SATA3 transfer.", true);
    }
  }
  uint32_t unit = m_bUsb3Transfer ? kDramUsb3Unit : kDramUnit;
  int sc = driveini::ReadInt(g_ParamIniPath, "Write_Read DDR", "SC", 0);
  if (sc > 0) unit = std::min(static_cast<uint32_t>(sc), kDramMaxUnit);
  const uint32_t bytes = unit * kSector;
  FillRandom(m_pDataBufA, bytes);

  // Each command must end strictly below the range's end: its last 1 to N sectors stay untested.
  const uint64_t end = m_dwDDRSectors;
  for (uint64_t x = 0; x + unit < end; x += unit) {
    if (!m_pSataCmd->DmaWriteDDR(m_pDataBufA, unit, static_cast<uint32_t>(x))) {
      return FailWithReport(
          "I_S30", Format("     DMA_Write_DDR on 0x%x Failed !!", static_cast<uint32_t>(x)));
    }
  }
  AdvanceProgress(progress, quantum);
  for (uint64_t x = 0; x + unit < end; x += unit) {
    // Cleared first, so a read that delivers nothing cannot pass on the last chunk's data.
    std::memset(m_pDataBufB, 0, bytes);
    if (!m_pSataCmd->DmaReadDDR(m_pDataBufB, unit, static_cast<uint32_t>(x))) {
      return FailWithReport(
          "I_S31", Format("     DMA_Read_DDR on 0x%x Failed !!", static_cast<uint32_t>(x)));
    }
    if (std::memcmp(m_pDataBufA, m_pDataBufB, bytes) != 0) {
      return FailWithReport("D_S02",
                            Format("     Compare DDR on 0x%x Failed", static_cast<uint32_t>(x)));
    }
  }
  AdvanceProgress(progress, quantum);
  m_dStepSeconds = static_cast<double>(platform::ProgramClock() - started) / 1000.0;
  std::string text = Format("DMA Write_Read SDR test ok, Total take %.3f sec.", m_dStepSeconds);
  WriteReport(text);
  m_strErrorMsg = text;
  return true;
}
