// The two short copy-compare tests: DMA over an area at each end of the drive, PIO over one
// area in its middle.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "device/route_state.h"
#include "device/sata_cmd.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/paths.h"

namespace {

constexpr uint64_t kLimit28 = 0xF000000;
constexpr uint32_t kSector = 512;
constexpr uint32_t kProbeSectors = 1024;
constexpr uint32_t kAreaGapChunks = 20;  // area 2 starts (R + 20) x 128 sectors from the end
constexpr uint32_t kMaxPatternBytes = CSlotWorker::kDataBufferASize;

// Chunks per area by flash capacity: DMA and PIO.
uint32_t ChunkCount(uint32_t capacityMB, bool pio) {
  uint32_t r = capacityMB <= 32768    ? 100
               : capacityMB <= 65536  ? 200
               : capacityMB <= 131072 ? 300
                                      : 400;
  return pio ? r / 2 : r;
}

// A pattern-file name that stays inside the working folder: no drive letter, no leading
// separator, no ".." component.
bool StaysInWorkingFolder(const std::string& name) {
  if (name.find(':') != std::string::npos) return false;
  if (name[0] == '\\' || name[0] == '/') return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

unsigned long long Ull(uint64_t v) { return static_cast<unsigned long long>(v); }

double Seconds(int64_t since) {
  return static_cast<double>(platform::ProgramClock() - since) / 1000.0;
}

// One area: chunks of unit sectors from start while a chunk ends at or before limit, at most
// `chunks` of them.
struct Area {
  uint64_t start = 0;
  uint64_t limit = 0;
  uint32_t chunks = 0;
  uint32_t unit = 0;
  uint64_t End() const {
    uint64_t x = start;
    for (uint32_t i = 0; i < chunks && x + unit <= limit; ++i) x += unit;
    return x;
  }
};

}  // namespace

bool CSlotWorker::FinishCopyCompare(int64_t started, const char* okFormat) {
  if (!m_pSataCmd->FlushCache()) {
    return FailWithReport("I_x32", "issue FLUSH_CACHE command failed!!!");
  }
  platform::Sleep(500);
  if (!ApplyTestVoltage(true)) return false;
  m_dStepSeconds = Seconds(started);
  WriteReport(Format(okFormat, m_dStepSeconds));
  return true;
}

bool CSlotWorker::CopyCompareTestDMA(ui::Control* progress, int share) {
  if (!BuffersReady()) return false;
  m_bUsb3Transfer = 0;
  bool skipBegin = driveini::ReadInt(g_ParamIniPath, "RD Debug", "WR_DisBegin", 0) == 1;
  bool skipEnd = driveini::ReadInt(g_ParamIniPath, "RD Debug", "WR_DisEnd", 0) == 1;
  if (gbU2AMode) m_nTesterKind = 4;
  bool disable48 = driveini::ReadInt(g_ParamIniPath, "Options", "Disable48BitCommand", 0) == 1;
  if (!GetIdentify(true, false)) return FailCalledStep('K');

  const uint64_t total = m_LogicalSize_Sectors;
  const uint32_t r = ChunkCount(m_PhysicalSize, false);
  const int quantum = share / 4;
  WriteReport(Format("Copy-Compare Test Start: Flash Num=%d, Logical Size=%d MB", m_nFlashCount,
                     static_cast<int>(total / 2048)),
              true);
  int64_t started = platform::ProgramClock();

  std::memset(m_pDataBufA, 0, kProbeSectors * kSector);
  ProbeUsb3(kProbeSectors, disable48);
  const uint32_t unit = MediaTransferUnit();
  const uint32_t unitBytes = unit * kSector;
  std::memset(m_pDataBufA, 0, unitBytes);
  std::memset(m_pDataBufB, 0, unitBytes);

  std::string patternFile =
      driveini::ReadTrimmed(g_ParamIniPath, "RD Debug", "WR Pattern File", "", 256);
  if (!patternFile.empty()) {
    if (!StaysInWorkingFolder(patternFile)) {
      return FailWithReport("S_K01", "Create Pattern File handle Failed: INVALID_HANDLE_VALUE.");
    }
    // Opened for reading and writing, as the pattern tools expect a writable file.
    std::FILE* file = platform::OpenFile(".\\" + patternFile, "r+b");
    if (!file) {
      return FailWithReport("S_K01", "Create Pattern File handle Failed: INVALID_HANDLE_VALUE.");
    }
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
      std::fclose(file);
      return FailWithReport("S_K01", "Set Pattern File Pointer Failed: INVALID_SET_FILE_POINTER");
    }
    // At most the write buffer is read; a larger file fails the size comparison below.
    size_t read = std::fread(m_pDataBufA, 1, kMaxPatternBytes, file);
    bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (readError) return FailWithReport("S_K04", "Read Pattern File Error!!!");
    if (read == 0) return FailWithReport("S_K04", "Read MP BIN File fail: Byte=0.");
    if (static_cast<long>(read) != size) {
      return FailWithReport("S_K04", Format("Read MP BIN File fail: Read Byte(%ld) != filesize",
                                            static_cast<long>(read)));
    }
    // The pattern is the first N sectors; what the file did not fill stays zero.
    if (read < unitBytes) std::memset(m_pDataBufA + read, 0, unitBytes - read);
  } else {
    FillRandom(m_pDataBufA, unitBytes);
  }

  if (!ApplyTestVoltage(false)) return false;
  if (!SetAPKey(true, 300)) return FailCalledStep('K');
  ClearCurrentBuffer();
  m_bWRCurrentPending = 1;

  // Area 1 from LBA 0, bounded by the drive and by area 2; area 2 from B near the end.
  const uint64_t gap = uint64_t{r + kAreaGapChunks} * 128;
  const bool area2Empty = total < gap;
  const uint64_t b = area2Empty ? total : total - gap;
  // The start as the system prints it (32 bits, wrapped when area 2 is empty).
  const uint32_t bText = static_cast<uint32_t>(total - gap);
  Area area1{0, area2Empty ? total : std::min(total, b), r, unit};
  uint64_t start2 = b;
  if (disable48 && b + uint64_t{r} * unit > kLimit28) start2 = kLimit28 - uint64_t{r + 1} * unit;
  Area area2{start2, area2Empty ? 0 : total, r, unit};
  auto area1Command = [&](uint64_t lba) {
    return ChooseDmaCommand(lba, disable48) == MediaCommand::kDmaExt16 ? MediaCommand::kDmaExt16
                                                                       : MediaCommand::kDma28;
  };
  const int mb = static_cast<int>(uint64_t{unit} * r / 2048);

  if (!skipBegin) {
    WriteReport(Format("     Write begin %d MB", mb), true);
    uint64_t end = area1.End();
    for (uint64_t x = 0; x < end; x += unit) {
      if (!MediaTransfer(area1Command(x), true, m_pDataBufA, unit, x)) {
        return FailWithReport("F_K17",
                              Format("Write Data In UDMA Mode Failed,LBA=0x%08llx", Ull(x)));
      }
    }
    AdvanceProgress(progress, quantum);
    WriteReport(Format("     Area1: start LBA=0x%x, End LBA= 0x%llx", 0, Ull(end)), true);
  }
  if (!skipEnd) {
    WriteReport(Format("     Write End %d MB", mb), true);
    uint64_t end = area2.End();
    for (uint64_t x = area2.start; x < end; x += unit) {
      if (!MediaTransfer(ChooseDmaCommand(x, disable48), true, m_pDataBufA, unit, x)) {
        return FailWithReport("F_K17", Format("Write Data In UDMA Mode Fail,LBA=0x%08llx", Ull(x)));
      }
    }
    AdvanceProgress(progress, quantum);
    // An empty area 2 ends where it starts, beyond the drive.
    if (area2Empty) end = bText;
    WriteReport(Format("     Area2: start LBA=0x%x, End LBA= 0x%llx", bText, Ull(end)), true);
  }

  if (!skipBegin) {
    WriteReport(Format("     Read_Compare_Clear begin %d MB", mb), true);
    uint64_t end = area1.End();
    for (uint64_t x = 0; x < end; x += unit) {
      MediaCommand command = area1Command(x);
      switch (ReadCompareClear(command, command, unit, x, true)) {
        case ChunkResult::kReadFailed:
          return FailWithReport("F_K18",
                                Format("Read Data In UDMA Mode Failed,LBA=0x%08llx", Ull(x)));
        case ChunkResult::kCompareFailed:
          return FailWithReport("F_K19",
                                Format("Compare Data In UDMA Mode Failed,LBA=0x%08llx", Ull(x)));
        case ChunkResult::kClearFailed:
          return FailWithReport("F_K17",
                                Format("Clear Data In UDMA Mode Failed,LBA=0x%08llx", Ull(x)));
        case ChunkResult::kOk:
          break;
      }
    }
  }
  AdvanceProgress(progress, quantum);
  if (!skipEnd) {
    WriteReport(Format("     Read_Compare_Clear End %d MB", mb), true);
    uint64_t end = area2.End();
    for (uint64_t x = area2.start; x < end; x += unit) {
      MediaCommand command = ChooseDmaCommand(x, disable48);
      switch (ReadCompareClear(command, command, unit, x, true)) {
        case ChunkResult::kReadFailed:
          return FailWithReport("F_K18",
                                Format("Read Data In UDMA Mode Failed,LBA=0x%06llx", Ull(x)));
        case ChunkResult::kCompareFailed:
          return FailWithReport("F_K19",
                                Format("Compare Data In UDMA Mode Failed,LBA=0x%08llx", Ull(x)));
        case ChunkResult::kClearFailed:
          return FailWithReport("F_K17",
                                Format("Clear Data In UDMA Mode Failed,LBA=0x%06llx", Ull(x)));
        case ChunkResult::kOk:
          break;
      }
    }
  }
  AdvanceProgress(progress, quantum);

  return FinishCopyCompare(started, "Copy-Compare Test OK- Total take %2.3f sec.");
}

bool CSlotWorker::CopyCompareTestPIO(ui::Control* progress, int share) {
  if (!BuffersReady()) return false;
  std::string ssdSize = driveini::ReadText(g_ParamIniPath, "Device Info", "SSD Size", "", 21);
  bool clear = !platform::StartsWithNoCase(ssdSize, "BGA_NAND_uSSD");
  m_bUsb3Transfer = 0;
  bool disable48 = driveini::ReadInt(g_ParamIniPath, "Options", "Disable48BitCommand", 0) == 1;
  if (!GetIdentify(true, false)) return FailCalledStep('K');

  const uint64_t total = m_LogicalSize_Sectors;
  const uint32_t r = ChunkCount(m_PhysicalSize, true);
  const int quantum = share / 2;
  WriteReport(
      Format("Copy-Compare Test Start: Logical Size=%d MB", static_cast<int>(total / 2048)));
  int64_t started = platform::ProgramClock();
  const uint64_t middle = total / 2;

  std::memset(m_pDataBufA, 0, kProbeSectors * kSector);
  ProbeUsb3(middle + kProbeSectors, disable48);
  const uint32_t unit = MediaTransferUnit();
  const uint32_t unitBytes = unit * kSector;
  std::memset(m_pDataBufA, 0, unitBytes);
  std::memset(m_pDataBufB, 0, unitBytes);
  FillRandom(m_pDataBufA, unitBytes);
  if (!ApplyTestVoltage(false)) return false;

  Area area{middle, total, r, unit};
  if (disable48 && middle + uint64_t{r} * unit > kLimit28) {
    area.start = kLimit28 - uint64_t{r + 1} * unit;
  }
  const uint64_t end = area.End();
  for (uint64_t x = area.start; x < end; x += unit) {
    if (!MediaTransfer(ChoosePioCommand(x, disable48), true, m_pDataBufA, unit, x)) {
      return FailWithReport("F_K11", Format("Write Data In PIO Mode Failed,LBA=0x%08llx", Ull(x)));
    }
  }
  AdvanceProgress(progress, quantum);
  WriteReport(Format("     Area: start LBA=0x%llx, End LBA= 0x%llx", Ull(middle), Ull(end)), true);

  for (uint64_t x = area.start; x < end; x += unit) {
    MediaCommand command = ChoosePioCommand(x, disable48);
    switch (ReadCompareClear(command, command, unit, x, clear)) {
      case ChunkResult::kReadFailed:
        return FailWithReport("F_K12", Format("Read Data In PIO Mode Failed,LBA=0x%08llx", Ull(x)));
      case ChunkResult::kCompareFailed:
        return FailWithReport("F_K13",
                              Format("Compare Data In PIO Mode Failed,LBA=0x%08llx", Ull(x)));
      case ChunkResult::kClearFailed:
        return FailWithReport("F_K11",
                              Format("Clear Data In PIO Mode Failed,LBA=0x%08llx", Ull(x)));
      case ChunkResult::kOk:
        break;
    }
  }
  AdvanceProgress(progress, quantum);

  return FinishCopyCompare(started, "Copy-Compare Test OK- Total take %.3f sec.");
}
