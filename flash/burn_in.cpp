// Write-read burn-in over the top of the drive's LBA range, the building blocks the copy-compare
// tests share with it, and the chunked sector moves.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <random>

#include "device/route_state.h"
#include "device/sata_cmd.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "drive/step_letter.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "ui/control.h"

namespace {

constexpr uint64_t kLimit28 = 0xF000000;  // above it 48-bit commands are needed
constexpr uint32_t kSector = 512;
constexpr uint32_t kDefaultUnit = 128;
constexpr uint32_t kUsb3Unit = 2048;
constexpr uint32_t kMaxUnit = CSlotWorker::kDataBufferASize / kSector;  // 4096
constexpr uint32_t kProbeSectors = 1024;
constexpr uint8_t kDefaultTestVoltage = 0x35;
constexpr uint8_t kRestoreVoltage = 1;
constexpr uint32_t kChunkSectors = 128;

uint32_t Low32(uint64_t lba) { return static_cast<uint32_t>(lba); }
uint16_t High16(uint64_t lba) { return static_cast<uint16_t>(lba >> 32); }

double Seconds(int64_t since) {
  return static_cast<double>(platform::ProgramClock() - since) / 1000.0;
}

}  // namespace

// ---- Building blocks ---------------------------------------------------------------------------

void CSlotWorker::FillRandom(uint8_t* buffer, uint32_t bytes) {
  std::minstd_rand generator(static_cast<uint32_t>(platform::UnixTime()) ^
                             static_cast<uint32_t>(platform::ProgramClock()));
  for (uint32_t i = 0; i < bytes; ++i) buffer[i] = static_cast<uint8_t>(generator() & 0xFF);
}

void CSlotWorker::AdvanceProgress(ui::Control* progress, int points) {
  if (progress) progress->SetPos(progress->GetPos() + points);
}

bool CSlotWorker::FailWithReport(const char* code, const std::string& message) {
  Fail(code, message);
  WriteErrorReport();
  return false;
}

bool CSlotWorker::FailCalledStep(char letter) {
  ReplaceStepLetter(m_strErrorCode, letter);
  WriteErrorReport();
  return false;
}

CSlotWorker::MediaCommand CSlotWorker::ChooseDmaCommand(uint64_t lba, bool disable48) const {
  if (m_nTesterKind >= 4 && !disable48) return MediaCommand::kDmaExt16;
  return lba > kLimit28 ? MediaCommand::kDmaExt : MediaCommand::kDma28;
}

CSlotWorker::MediaCommand CSlotWorker::ChoosePioCommand(uint64_t lba, bool disable48) const {
  if (m_nTesterKind >= 4 && !disable48) return MediaCommand::kDmaExt16;
  return lba > kLimit28 ? MediaCommand::kPioExt : MediaCommand::kPio28;
}

bool CSlotWorker::MediaTransfer(MediaCommand command, bool write, uint8_t* buffer, uint32_t sectors,
                                uint64_t lba) {
  uint32_t bytes = sectors * kSector;
  CSataCmd& c = *m_pSataCmd;
  switch (command) {
    case MediaCommand::kDmaExt16:
      return write ? c.WriteDmaExt2(buffer, sectors, Low32(lba), High16(lba)) != 0
                   : c.ReadDmaExt2(buffer, sectors, Low32(lba), High16(lba));
    case MediaCommand::kDmaExt:
      return write ? c.WriteDmaExt(buffer, bytes, Low32(lba), High16(lba))
                   : c.ReadDmaExt(buffer, bytes, Low32(lba), High16(lba));
    case MediaCommand::kDma28:
      return write ? c.WriteDma(buffer, bytes, Low32(lba)) : c.ReadDma(buffer, bytes, Low32(lba));
    case MediaCommand::kPioExt:
      return write ? c.WriteSectorsExt2(buffer, bytes, Low32(lba), High16(lba))
                   : c.ReadSectorsExt(buffer, bytes, Low32(lba), High16(lba));
    case MediaCommand::kPio28:
      return write ? c.WriteSectors(buffer, bytes, Low32(lba))
                   : c.ReadSectors(buffer, bytes, Low32(lba));
  }
  return false;
}

uint32_t CSlotWorker::MediaTransferUnit() {
  uint32_t unit = m_bUsb3Transfer ? kUsb3Unit : kDefaultUnit;
  int configured = driveini::ReadInt(g_ParamIniPath, "Write_Read BurnIn", "SC", 0);
  if (configured > 0) unit = static_cast<uint32_t>(configured);
  // The two 2 MiB buffers hold 4096 sectors.
  return std::min(unit, kMaxUnit);
}

void CSlotWorker::ProbeUsb3(uint64_t lba, bool disable48) {
  if (m_nTesterKind < 4 || disable48 || !m_bNewTester || m_nUSBGen != 3) return;
  if (m_pSataCmd->WriteDmaExt2(m_pDataBufA, kProbeSectors, Low32(lba), High16(lba)) == 0) return;
  m_bUsb3Transfer = 1;
  WriteReport("SATA3 Tester, use USB3 transfer.", true);
}

bool CSlotWorker::ApplyTestVoltage(bool restore) {
  bool applies = m_nTesterKind == 2 ||
                 ((m_nTesterKind == 3 || m_nTesterKind == 4) && m_nTesterOutputVoltage == 2);
  if (!applies) return true;
  uint8_t code = kRestoreVoltage;
  if (!restore) {
    int configured = driveini::ReadInt(g_ParamIniPath, "Options", "AdjustRWtestVoltage", 0);
    code = configured == 0 ? kDefaultTestVoltage : static_cast<uint8_t>(configured);
  }
  if (AdjustCardVoltage(code)) return true;
  return FailCalledStep('K');
}

CSlotWorker::ChunkResult CSlotWorker::ReadCompareClear(MediaCommand read, MediaCommand write,
                                                       uint32_t sectors, uint64_t lba, bool clear) {
  uint32_t bytes = sectors * kSector;
  // Cleared before every read on every path: a read that delivers nothing must not pass on the
  // previous chunk's identical data.
  std::memset(m_pDataBufB, 0, bytes);
  if (!MediaTransfer(read, false, m_pDataBufB, sectors, lba)) return ChunkResult::kReadFailed;
  if (std::memcmp(m_pDataBufA, m_pDataBufB, bytes) != 0) return ChunkResult::kCompareFailed;
  if (!clear) return ChunkResult::kOk;
  std::memset(m_pDataBufB, 0, bytes);
  if (!MediaTransfer(write, true, m_pDataBufB, sectors, lba)) return ChunkResult::kClearFailed;
  return ChunkResult::kOk;
}

// ---- Burn-in -----------------------------------------------------------------------------------

bool CSlotWorker::WriteReadBurnInTest(ui::Control* progress, int share, float amount,
                                      bool byCapacity, unsigned loops) {
  if (!BuffersReady()) return false;
  std::string ssdSize = driveini::ReadText(g_ParamIniPath, "Device Info", "SSD Size", "", 21);
  bool clear = !platform::StartsWithNoCase(ssdSize, "BGA_NAND_uSSD");
  m_bUsb3Transfer = 0;
  if (byCapacity) {
    WriteReport(Format("Do Write-Read BurnIn Test, Loop=%d, Capacity=%f GB", loops, amount), true);
  } else {
    WriteReport(Format("Do Write-Read BurnIn Test, Loop=%d, Percent=%f %s", loops, amount, "%"),
                true);
  }
  bool disable48 = driveini::ReadInt(g_ParamIniPath, "Options", "Disable48BitCommand", 0) == 1;
  if (!GetIdentify(true, false)) return FailCalledStep('K');

  // The span in 64 bits; a negative or non-finite amount tests nothing.
  const uint64_t total = m_LogicalSize_Sectors;
  double wanted = byCapacity ? static_cast<double>(amount) * 1024.0 * 2048.0
                             : static_cast<double>(total) * static_cast<double>(amount) / 100.0;
  uint64_t span = 0;
  if (std::isfinite(wanted) && wanted > 0) {
    span = wanted >= static_cast<double>(total) ? total : static_cast<uint64_t>(wanted);
  }
  uint64_t start = 0;
  uint64_t end = total;
  if (span < total) {
    start = end - span;
    if (disable48 && total > kLimit28) {
      end = kLimit28;
      start = kLimit28 > span ? kLimit28 - span : 0;
    }
  }
  WriteReport(Format("LogicalSize_Sectors=0x%llx", static_cast<unsigned long long>(total)), true);
  if (loops == 0) loops = 1;
  int quantum = static_cast<int>(static_cast<unsigned>(share) / (loops * 3));
  WriteReport(Format("     StartLBA= %llx, EndLBA= %llx", static_cast<unsigned long long>(start),
                     static_cast<unsigned long long>(end)));
  int64_t overall = platform::ProgramClock();

  ProbeUsb3(start + kProbeSectors, disable48);
  if (!ApplyTestVoltage(false)) return false;
  const uint32_t unit = MediaTransferUnit();
  const uint32_t unitBytes = unit * kSector;

  for (unsigned loop = 0; loop < loops; ++loop) {
    if (loops > 1) WriteReport(Format("Loop-%d:", loop), true);
    std::memset(m_pDataBufA, 0, unitBytes);
    std::memset(m_pDataBufB, 0, unitBytes);
    switch (loop) {
      case 1:
        for (uint32_t i = 0; i < unitBytes; ++i) m_pDataBufA[i] = static_cast<uint8_t>(i);
        break;
      case 2:
        std::memset(m_pDataBufA, 0x10, unitBytes);
        break;
      case 3:
        std::memset(m_pDataBufA, 0x01, unitBytes);
        break;
      case 4:
        break;
      case 5:
        std::memset(m_pDataBufA, 0xFF, unitBytes);
        break;
      default:
        FillRandom(m_pDataBufA, unitBytes);
        break;
    }

    int64_t phase = platform::ProgramClock();
    uint64_t x = start;
    for (; x + unit < end; x += unit) {
      if (!MediaTransfer(ChooseDmaCommand(x, disable48), true, m_pDataBufA, unit, x)) {
        return FailWithReport("F_K17", Format("Write Data In UDMA Mode Failed,LBA=0x%08llx",
                                              static_cast<unsigned long long>(x)));
      }
    }
    if (x < end) {
      uint32_t last = static_cast<uint32_t>(end - x);
      if (!MediaTransfer(ChooseDmaCommand(x, disable48), true, m_pDataBufA, last, x)) {
        return FailWithReport("F_K17", Format("Write Data In UDMA Mode Failed,LBA=0x%08llx",
                                              static_cast<unsigned long long>(x)));
      }
    }
    AdvanceProgress(progress, quantum);
    m_dStepSeconds = Seconds(phase);
    WriteReport(Format("     Write OK.- Total take %.3f sec.", m_dStepSeconds), true);
    if (!m_pSataCmd->FlushCache()) {
      return FailWithReport("I_x32", "issue FLUSH_CACHE command failed!!!");
    }

    phase = platform::ProgramClock();
    for (x = start; x < end;) {
      uint32_t sectors = x + unit < end ? unit : static_cast<uint32_t>(end - x);
      MediaCommand command = ChooseDmaCommand(x, disable48);
      auto lbaText = static_cast<unsigned long long>(x);
      switch (ReadCompareClear(command, command, sectors, x, clear)) {
        case ChunkResult::kReadFailed:
          return FailWithReport("F_K18",
                                Format("Read Data In UDMA Mode Failed,LBA=0x%08llx", lbaText));
        case ChunkResult::kCompareFailed:
          return FailWithReport("F_K19",
                                Format("Compare Data In UDMA Mode Failed,LBA=0x%08llx", lbaText));
        case ChunkResult::kClearFailed:
          return FailWithReport("F_K17",
                                Format("Clear Data In UDMA Mode Failed,LBA=0x%08llx", lbaText));
        case ChunkResult::kOk:
          break;
      }
      x += sectors;
    }
    if (!m_pSataCmd->FlushCache()) {
      return FailWithReport("I_x32", "issue FLUSH_CACHE command failed!!!");
    }
    AdvanceProgress(progress, 2 * quantum);
    m_dStepSeconds = Seconds(phase);
    WriteReport(Format("     Read-Compare-Clear OK.- Total take %.3f sec.", m_dStepSeconds), true);
  }

  if (!SetAPKey(true, 300)) return FailCalledStep('K');
  if (!ApplyTestVoltage(true)) return false;
  m_dStepSeconds = Seconds(overall);
  WriteReport(Format("Copy-Compare Test OK- Total take %.3f sec.", m_dStepSeconds));
  return true;
}

// ---- Chunked moves -----------------------------------------------------------------------------

bool CSlotWorker::WriteSectorsChunked(uint8_t* buffer, uint32_t length, uint64_t lba, bool ext48) {
  if (!BuffersReady() || length % kSector != 0) return false;
  MediaCommand command = ext48 ? MediaCommand::kDmaExt : MediaCommand::kDma28;
  for (uint32_t done = 0; done < length;) {
    uint32_t sectors = std::min(kChunkSectors, (length - done) / kSector);
    if (!MediaTransfer(command, true, buffer + done, sectors, lba)) return false;
    done += sectors * kSector;
    lba += sectors;
  }
  return true;
}

bool CSlotWorker::ReadSectorsChunked(uint8_t* buffer, uint32_t length, uint64_t lba, bool ext48) {
  if (!BuffersReady() || length % kSector != 0) return false;
  MediaCommand command = ext48 ? MediaCommand::kDmaExt : MediaCommand::kDma28;
  for (uint32_t done = 0; done < length;) {
    uint32_t sectors = std::min(kChunkSectors, (length - done) / kSector);
    if (!MediaTransfer(command, false, buffer + done, sectors, lba)) return false;
    done += sectors * kSector;
    lba += sectors;
  }
  return true;
}
