// RDT read-out, the SDR (DRAM test) log and the completion checks: testing times, the total
// later-bad limit, the findings of the earlier phases and the FAA marks.
//
// SDR record (8 bytes): 0 result (0 pass, 1 fail, 0xFF end)  1 cycle  2 step (high nibble)
//   3 temperature code  4 u32 time (ms). CC 33 CC 33 CC 33 CC 33 also ends the log.
#include <cstring>

#include "drive/ata_text.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "platform/format.h"
#include "rdt/rdt_read_out.h"

namespace {

const uint8_t kEndMark[8] = {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33};

const char* ResultText(uint8_t result) {
  if (result == 0) return "SDR Test PASS";
  if (result == 1) return "SDR Test Failed";
  return "SDR Test UnKnown results";
}

}  // namespace

bool CSlotWorker::RdtSdrLog(RdtReadOut& r) {
  RdtAdvanceProgress(r);
  WriteReport("", true);
  uint64_t sectors = r.sdrSectors;
  if (sectors == 0) return true;
  std::vector<uint8_t> log;
  if (sectors > kRdtMaxLogSectors || !RdtAllocate(&log, sectors * 512)) {
    return RdtFail("I_T51", "Memory malloc fail !!");
  }
  bool read = RdtReadLogPieces(sectors, &log, true, "Issue Get_RDT_SDR_Log command Failed !!",
                               [&](uint8_t* buffer, uint16_t first, uint32_t count) {
                                 return m_pSataCmd->GetRDTSDRLog(buffer, 0, first, count) != 0;
                               });
  if (!read) return false;

  RdtCsvFile csv;
  if (r.saveCsv) {
    std::string folder = RdtCsvFolder(m_strReportRoot, "DDR");
    RdtMakeCsvFolder(folder);
    std::string path = RdtCsvPath(folder, "DDR", r.serial, m_nSlotNo);
    if (!csv.Open(path)) {
      return RdtFail("A_T08", Format("Open SDR Save File: %s Failed!!!", path.c_str()));
    }
    csv.Write(RdtCsvDriveLine(r.serial, m_strFWVersion, m_PhysicalSize, r.apVersion, m_nCECount,
                              r.flashIdText));
    csv.Write("Cycle,Step,Temp,Results,Time(ms)\r\n");
  }
  WriteReport("DDR Log:", true);
  WriteReport("Cycle,Step,Temp,Results,Time(ms)", true);

  bool seen = false;
  bool allPassed = true;
  std::string temperature;  // a code above 16 keeps the text of the record before
  RdtReportLines out(this);
  out.Open(ReportPath());
  for (size_t at = 0; at + 8 <= log.size(); at += 8) {
    const uint8_t* rec = log.data() + at;
    if (rec[0] == 0xFF || std::memcmp(rec, kEndMark, 8) == 0) break;
    seen = true;
    if (rec[0] != 0) allPassed = false;
    if (rec[3] <= 16) temperature = RdtTemperatureText(rec[3]);
    uint32_t time = atatext::GetU32(rec + 4);
    r.sdrTimeSum += time;
    std::string line = Format("%d,%d,%s,%s,%d", rec[1], rec[2] >> 4, temperature.c_str(),
                              ResultText(rec[0]), time);
    csv.Write(line + "\r\n");
    out.Add(line);
  }
  out.Close();
  bool skipDram = driveini::ReadInt(g_ParamFDBIniPath, "RDT", "skip_DRAM", 0) != 0;
  if (seen) {
    WriteReport(Format("     SDR testing time= %d seconds", r.sdrTimeSum / 1000), true);
  } else {
    r.result = false;
    RdtFail("S_T13", "[end] SDR Log is empty!!!");
    Fail("D_T07", "[end]Don't do SDR Testing !!!");
    if (!skipDram) WriteErrorReport();
  }
  if (!allPassed) {
    Fail("D_T07", "[end]SDR Testing Failed, replace it.");
    if (!skipDram) {
      r.result = false;
      WriteErrorReport();
    }
  }
  return true;
}

bool CSlotWorker::RdtCompletion(RdtReadOut& r) {
  if (!r.temperatureSeen) {
    // The temperature/time log belongs to no CE.
    return RdtFail("S_T13", Format("[end]CE_%d, Temperature_Time Log is empty!!!", 0));
  }
  WriteReport(Format("     Flash testing time= %d seconds", r.longestTime / 1000), true);
  // The wait setting may be negative: signed, and a total below 0 counts as none.
  int64_t ms = int64_t{r.sdrTimeSum} + r.longestTime +
               driveini::ReadInt(g_ParamFDBIniPath, "RDT", "start_wait_time", 15);
  if (ms < 0) ms = 0;
  uint32_t seconds = static_cast<uint32_t>(ms / 1000);
  m_nRdtTotalTestSeconds = seconds;
  WriteReport("", true);
  WriteReport(Format("RDT Total testing time= %s.",
                     Format("%d:%d:%d", seconds / 3600, seconds % 3600 / 60, seconds % 60).c_str()),
              true);
  if (r.totalLaterBadLimit > 0 && r.totalLaterBad > r.totalLaterBadLimit) {
    r.result = false;
    RdtFail("F_T27", Format("[end]RDT Test Failed, Total Later Bad(%d) > Setting Spec.(%d)",
                            r.totalLaterBad, r.totalLaterBadLimit));
  }
  if (!r.result) return false;
  if (r.slcFaa || r.tlcFaa) {
    std::string message = "FAA error! ";
    if (r.slcFaa) message += Format("SLC fail(0x%X) ", r.slcFaaBlock);
    if (r.tlcFaa) message += Format("TLC fail(0x%X) ", r.tlcFaaBlock);
    return RdtFail("F_x14", message);
  }
  RdtAdvanceProgress(r);
  WriteReport("[end]Read RDT Log ok.", false);
  return true;
}
