// Working state of one RDT read-out (CSlotWorker::ReadRDTLog): the arguments, what each phase
// hands to the next, the count tables of the bad-block log and the open CSV files. It lives for
// one call only; nothing of it survives the call.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "device/sata_cmd.h"
#include "drive/block_info_record.h"
#include "drive/slot_worker.h"

namespace ui {
class Control;
}

// One CSV file of the read-out, created anew; closed when the object goes.
class RdtCsvFile {
 public:
  RdtCsvFile() = default;
  ~RdtCsvFile() { Close(); }
  RdtCsvFile(const RdtCsvFile&) = delete;
  RdtCsvFile& operator=(const RdtCsvFile&) = delete;
  bool Open(const std::string& path);
  bool IsOpen() const { return m_file != nullptr; }
  void Write(const std::string& text);
  void Close();

 private:
  std::FILE* m_file = nullptr;
};

// The slot report held open while a phase lists many lines: the plain step lines of
// CSlotWorker::WriteReport, byte for byte, through one open of the file instead of one a line.
// Nothing else may write the report while it is open. Without an open file each line goes
// through WriteReport.
class RdtReportLines {
 public:
  explicit RdtReportLines(CSlotWorker* worker) : m_worker(worker) {}
  ~RdtReportLines() { Close(); }
  RdtReportLines(const RdtReportLines&) = delete;
  RdtReportLines& operator=(const RdtReportLines&) = delete;
  // Opens an existing report for appending; false when it cannot be opened.
  bool Open(const std::string& path);
  void Add(const std::string& text);
  // A line that did not reach the file is noted as an unrecorded result.
  void Close();

 private:
  CSlotWorker* m_worker;
  std::FILE* m_file = nullptr;
  std::string m_path;
  int m_error = 0;  // errno of the first failed write
};

// A log is read by 16-bit start sectors: a longer claim than they reach cannot be read. Below
// that a drive may report its whole log area, whatever its records fill.
constexpr uint64_t kRdtMaxLogSectors = 65536;
// Pieces of a log read: 128 sectors through the 64 KB transfer area.
constexpr uint32_t kRdtPieceSectors = 128;

struct RdtReadOut {
  // Arguments.
  bool saveCsv = false;
  ui::Control* progress = nullptr;
  int progressSpan = 0;
  bool onlyDram = false;
  uint8_t* rdtInfoOut = nullptr;
  BlockInfoRecord* blockInfoOut = nullptr;
  bool keepOnJudgeFail = false;

  // Settings of the frame.
  bool dynamicCE = false;
  uint32_t maxBBOffset = 0;

  // Run state.
  std::string serial;  // IDENTIFY serial number
  bool notCompleted = false;

  // System-information page: log sizes in sectors (64-bit: the page is outside input).
  uint64_t badBlockSectors = 0;
  uint64_t temperatureSectors = 0;
  uint64_t sdrSectors = 0;
  uint64_t specialSectors = 0;
  std::string fwDate;

  // Temperature/time log.
  std::vector<uint8_t> temperatureLog;
  uint32_t longestTime = 0;      // ms
  bool temperatureSeen = false;  // the walk met a record before the end of the log
  RdtCsvFile temperatureCsv;

  // RDT info record found in the temperature/time log.
  bool infoFound = false;
  uint8_t info[64] = {};
  int chkFaaXlc = 0;
  int chkFaaSlc = 0;
  std::string flashIdText;
  std::string apVersion;

  // Limits.
  uint32_t earlyBadLimit = 0;
  uint32_t totalLaterBadLimit = 0;
  uint32_t maxBadPerPlane = 0;
  uint32_t maxBadAll = 0;

  // Overall result of the later phases (cleared by findings that do not end the read-out).
  bool result = true;

  // Bad-block log: count tables and walk results.
  uint32_t ob[32][4][8][4] = {};
  uint32_t rb[32][4][8][4][4] = {};
  uint32_t rbSlc[32][4][8][4][4] = {};
  uint8_t seen[32][4] = {};
  std::vector<uint32_t> highEccBlocks[16];
  std::vector<int32_t> slcEcc;
  std::vector<int32_t> tlcEcc;
  std::vector<int32_t> tlcEccPerCeDie[16][8];
  uint32_t programFailCount = 0;
  bool slcFaa = false;
  bool tlcFaa = false;
  uint32_t slcFaaBlock = 0xFFFF;
  uint32_t tlcFaaBlock = 0xFFFF;
  bool recordReported = false;
  std::vector<uint8_t> badBlockLog;
  RdtCsvFile badBlockCsv;
  RdtCsvFile eccCsv;
  uint32_t totalLaterBad = 0;

  // SDR log.
  uint32_t sdrTimeSum = 0;
};

// CSV folder and file of one kind ("Temperature", "BadBlock", "ECCBit", "DDR") under the root's
// "RDT" folder; the serial number enters the file name only as one safe path component.
std::string RdtCsvFolder(const std::string& root, const char* kind);
std::string RdtCsvPath(const std::string& folder, const char* kind, const std::string& serial,
                       uint32_t slot);
// Creates the folder when GetFolderSize reports it empty or missing.
void RdtMakeCsvFolder(const std::string& folder);
// "Serial Number: ..." first line of every RDT CSV file.
std::string RdtCsvDriveLine(const std::string& serial, const std::string& fwVersion,
                            uint32_t capacityMB, const std::string& apVersion, uint32_t flashCount,
                            const std::string& flashId);

// Adds a CE's board location and number to the lists of flashes to replace ("[U10,U1" and
// " CE0 CE1"); an entry is added unless the list already holds that entry whole.
void RdtAddReplaceLocation(std::string* locations, std::string* ces, uint32_t ce);

// Sizes and clears a log buffer; false when the memory is not there.
bool RdtAllocate(std::vector<uint8_t>* buffer, uint64_t bytes);

// Temperature texts of the logs by code 0..16.
const char* RdtTemperatureText(uint32_t code);

// The bins of a drive whose flash has too many bad blocks, as the judgement reports them.
std::string RdtResultBinsText(class CSlotWorker* worker, const BlockInfoRecord& record);

template <typename Read>
bool CSlotWorker::RdtReadLogPieces(uint64_t sectors, std::vector<uint8_t>* log, bool lastVerify,
                                   const char* readFailMessage, Read read) {
  uint64_t full = sectors / kRdtPieceSectors;
  uint32_t rest = static_cast<uint32_t>(sectors % kRdtPieceSectors);
  uint8_t* transfer = m_pDataBufB;  // the first 64 KB serve as transfer area
  for (uint64_t k = 0; k <= full; ++k) {
    uint32_t count = k < full ? kRdtPieceSectors : rest;
    if (count == 0) break;
    if (!SetAPKey(k < full ? true : lastVerify, 300)) return RdtFailFromCore();
    uint32_t bytes = count * 512;
    std::memset(transfer, 0, bytes);
    uint16_t first = static_cast<uint16_t>(k * kRdtPieceSectors);
    if (!read(transfer, first, count)) return RdtFail("I_T51", readFailMessage);
    std::memcpy(log->data() + k * kRdtPieceSectors * 512, transfer, bytes);
  }
  return true;
}
