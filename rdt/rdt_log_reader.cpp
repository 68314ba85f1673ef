// The RDT read-out: the frame that runs the phases in order, and what the phases share (CSV
// files, failure forms, the piece-wise log read, the progress bar).
#include <cerrno>
#include <memory>
#include <new>

#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/station_utils.h"
#include "flash/plane_limit.h"
#include "platform/debug_output.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/win_error.h"
#include "rdt/rdt_read_out.h"
#include "ui/control.h"

bool RdtCsvFile::Open(const std::string& path) {
  Close();
  m_file = platform::OpenFile(path, "wb");
  return m_file != nullptr;
}

void RdtCsvFile::Write(const std::string& text) {
  if (m_file) std::fwrite(text.data(), 1, text.size(), m_file);
}

void RdtCsvFile::Close() {
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
}

bool RdtReportLines::Open(const std::string& path) {
  Close();
  m_file = platform::OpenFile(path, "r+b");
  if (m_file == nullptr) return false;
  m_path = path;
  m_error = 0;
  if (std::fseek(m_file, 0, SEEK_END) != 0) m_error = errno ? errno : EIO;
  return true;
}

void RdtReportLines::Add(const std::string& text) {
  if (m_file == nullptr) {
    m_worker->WriteReport(text, true);
    return;
  }
  std::string line = Format("   %s \r\n", text.c_str());
  if (std::fwrite(line.data(), 1, line.size(), m_file) != line.size()) {
    if (m_error == 0) m_error = errno ? errno : EIO;
  } else {
    platform::OutputDebugStringA(line.c_str());
  }
  m_worker->m_strLastReportPath = m_path;
}

void RdtReportLines::Close() {
  if (m_file == nullptr) return;
  if (std::fclose(m_file) != 0 && m_error == 0) m_error = errno ? errno : EIO;
  m_file = nullptr;
  if (m_error != 0) {
    platform::SetLastError(platform::ErrorFromErrno(m_error));
    m_worker->NoteUnwritten(false, m_path);
  }
}

std::string RdtCsvFolder(const std::string& root, const char* kind) {
  return Format("%s\\%s\\%s", root.c_str(), "RDT", kind);
}

std::string RdtCsvPath(const std::string& folder, const char* kind, const std::string& serial,
                       uint32_t slot) {
  return Format("%s\\%s_%s_%d.csv", folder.c_str(), kind, SafePathComponent(serial).c_str(), slot);
}

void RdtMakeCsvFolder(const std::string& folder) {
  if (GetFolderSize(folder.c_str()) == 0) MakeDirectoryPath(folder.c_str());
}

std::string RdtCsvDriveLine(const std::string& serial, const std::string& fwVersion,
                            uint32_t capacityMB, const std::string& apVersion, uint32_t flashCount,
                            const std::string& flashId) {
  return Format(
      "Serial Number: %s   F/W Version: %s   SSD Capacity: %d GB   AP Version: %s   Flash "
      "Number: %d   FlashID: %s\r\n",
      serial.c_str(), fwVersion.c_str(), capacityMB >> 10, apVersion.c_str(), flashCount,
      flashId.c_str());
}

namespace {

// Whole entries of a list: "[U10,U1" splits at the commas after its "[", " CE0 CE1" at blanks.
bool HoldsEntry(const std::string& list, const std::string& entry, char separator, size_t start) {
  size_t at = start;
  while (at <= list.size()) {
    size_t end = list.find(separator, at);
    if (end == std::string::npos) end = list.size();
    if (list.compare(at, end - at, entry) == 0) return true;
    at = end + 1;
  }
  return false;
}

}  // namespace

void RdtAddReplaceLocation(std::string* locations, std::string* ces, uint32_t ce) {
  std::string location = GetBoardFlashMapIni(static_cast<uint16_t>(ce));
  std::string ceText = Format("CE%d", ce);
  if (locations->empty()) {
    *locations = "[" + location;
    *ces = " " + ceText;
    return;
  }
  if (!HoldsEntry(*locations, location, ',', 1)) *locations += "," + location;
  if (!HoldsEntry(*ces, ceText, ' ', 1)) *ces += " " + ceText;
}

bool RdtAllocate(std::vector<uint8_t>* buffer, uint64_t bytes) {
  try {
    buffer->assign(static_cast<size_t>(bytes), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

const char* RdtTemperatureText(uint32_t code) {
  static const char* const kTexts[17] = {"<-35", "-30", "-20", "-10", "0",   "10",
                                         "20",   "30",  "40",  "50",  "60",  "70",
                                         "80",   "90",  "100", "110", ">110"};
  return code < 17 ? kTexts[code] : "";
}

// The bins of the CEs the judgement found over their limit.
std::string RdtResultBinsText(CSlotWorker* worker, const BlockInfoRecord& record) {
  return worker->GetRDTResultBins(record);
}

bool CSlotWorker::RdtFail(const char* code, const std::string& message) {
  Fail(code, message);
  WriteErrorReport();
  return false;
}

bool CSlotWorker::RdtFailFromCore() {
  for (char& c : m_strErrorCode) {
    if (c == 'x') c = 'T';
  }
  WriteErrorReport();
  return false;
}

void CSlotWorker::RdtAdvanceProgress(const RdtReadOut& r) {
  if (r.progress) r.progress->SetPos(r.progress->GetPos() + r.progressSpan / 4);
}

bool CSlotWorker::ReadRDTLog(bool saveCsv, uint32_t reserved, ui::Control* progress,
                             int progressSpan, bool onlyDram, bool runStateOnly,
                             uint8_t* rdtInfoOut, BlockInfoRecord* blockInfoOut,
                             bool keepOnJudgeFail) {
  (void)reserved;
  if (!BuffersReady()) return false;
  std::unique_ptr<RdtReadOut> r(new (std::nothrow) RdtReadOut);
  if (!r) return RdtFail("I_T51", "Memory malloc fail !!");
  r->saveCsv = saveCsv;
  r->progress = progress;
  r->progressSpan = progressSpan;
  r->onlyDram = onlyDram;
  r->rdtInfoOut = rdtInfoOut;
  r->blockInfoOut = blockInfoOut;
  r->keepOnJudgeFail = keepOnJudgeFail;

  WriteTempReport("START", false, "");
  m_nRDTResultCode = 0;
  r->dynamicCE =
      driveini::ReadInt(g_ParamFDBIniPath, "Options", "AutoCapacity_DynamicCE_En", 0) != 0;
  r->maxBBOffset = flashscan::MaxBBOffset();
  std::memset(m_SLCLaterBadPerPlane, 0, sizeof(m_SLCLaterBadPerPlane));

  if (!RdtRunState(*r, runStateOnly)) return false;
  if (runStateOnly) return true;
  if (!RdtTemperatureLog(*r)) return false;
  if (!RdtInfoRecord(*r)) return false;
  RdtLimits(*r);
  if (!RdtSpecialLog(*r)) return false;
  r->result = true;
  if (!onlyDram) {
    if (!RdtBadBlockLog(*r)) return false;
    if (!RdtJudgement(*r)) return false;
  }
  if (!RdtSdrLog(*r)) return false;
  return RdtCompletion(*r);
}
