// RDT read-out, system information and temperature/time log.
//
// System-information page (u32 little-endian unless noted):
//   316  bad-block log length, 16 KB units      320  temperature/time log length, 8-byte records
//   324  SDR log length, 8-byte records          352  RDT firmware date, 9 characters
//   365  u8 RDT loops   366  u8 fast-page loops  368  special test log length, 16 KB units
//
// Temperature/time record (8 bytes):
//   0  cycle   2  step (high nibble) | type (low nibble)   3  temperature code   4  u32 time (ms)
//   types: 0 start, 1-6 sensor 1-6, 15 time record; AA 55 AA 55 AA 55 AA 55 ends the log.
#include <cstring>

#include "drive/ata_text.h"
#include "platform/format.h"
#include "rdt/rdt_read_out.h"

namespace {

// Sectors of a length in units of unitBytes, raised to the next whole sector.
uint64_t Sectors(uint32_t units, uint64_t unitBytes) { return (units * unitBytes + 511) / 512; }

const uint8_t kEndMark[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

}  // namespace

bool CSlotWorker::RdtTemperatureLog(RdtReadOut& r) {
  uint8_t page[1024] = {};
  if (!SetAPKey(true, 300)) return RdtFailFromCore();
  if (m_pSataCmd->GetSystemInfo(page, 1) == 0) {
    return RdtFail("I_T08", "Issue GetSystemInfo Command Failed.");
  }
  using atatext::GetU32;
  r.badBlockSectors = Sectors(GetU32(page + 316), 16384);
  r.temperatureSectors = Sectors(GetU32(page + 320), 8);
  r.sdrSectors = Sectors(GetU32(page + 324), 8);
  r.specialSectors = Sectors(GetU32(page + 368), 16384);
  m_nSpecialLogSectors = static_cast<uint32_t>(
      r.specialSectors > kRdtMaxLogSectors ? kRdtMaxLogSectors + 1 : r.specialSectors);
  m_nRdtLoopCount = page[365];
  m_nRdtFastPageLoop = page[366];
  WriteReport(
      Format("m_RDT_Loops= %d, m_RDTFastPageLoops= %d", m_nRdtLoopCount, m_nRdtFastPageLoop), true);
  r.fwDate = Format("%c%c%c%c%c%c%c%c%c", page[352], page[353], page[354], page[355], page[356],
                    page[357], page[358], page[359], page[360]);

  uint64_t sectors = r.temperatureSectors;
  if (sectors > kRdtMaxLogSectors || !RdtAllocate(&r.temperatureLog, sectors * 512)) {
    return RdtFail("I_T51", "Memory malloc fail !!");
  }
  bool read = RdtReadLogPieces(
      sectors, &r.temperatureLog, true, "Issue Get_RDT_Temperature_Time_Log command Failed !!",
      [&](uint8_t* buffer, uint16_t first, uint32_t count) {
        return m_pSataCmd->GetRDTTemperatureTimeLog(buffer, 0, first, count) != 0;
      });
  if (!read) return false;

  if (r.saveCsv) {
    std::string folder = RdtCsvFolder(m_strReportRoot, "Temperature");
    RdtMakeCsvFolder(folder);
    std::string path = RdtCsvPath(folder, "Temperature", r.serial, m_nSlotNo);
    if (!r.temperatureCsv.Open(path)) {
      return RdtFail("A_T08", Format("Open Temperature Save File: %s Failed!!!", path.c_str()));
    }
    // The flash ID and the AP version are formed later in the read-out: empty here.
    r.temperatureCsv.Write(
        RdtCsvDriveLine(r.serial, m_strFWVersion, m_PhysicalSize, "", m_nCECount, ""));
    r.temperatureCsv.Write("Cycle,Step,Temp1,Temp2,Temp3,Temp4,Temp5,Temp6,Time(ms)\r\n");
  }
  WriteReport("Temperature_Time Log:", true);
  WriteReport("Cycle,Step,Temp1,Temp2,Temp3,Temp4,Temp5,Temp6,Time(ms)", true);

  std::string temp[7];
  std::string lastLabel;
  RdtReportLines out(this);
  out.Open(ReportPath());
  const std::vector<uint8_t>& log = r.temperatureLog;
  for (size_t at = 0; at + 8 <= log.size(); at += 8) {
    const uint8_t* rec = log.data() + at;
    if (std::memcmp(rec, kEndMark, 8) == 0) break;
    r.temperatureSeen = true;
    uint32_t type = rec[2] & 0x0F;
    uint32_t step = rec[2] >> 4;
    if (type >= 1 && type <= 6) {
      if (rec[3] <= 16) lastLabel = RdtTemperatureText(rec[3]);
      temp[type] = lastLabel;
    } else if (type == 15) {
      uint32_t time = GetU32(rec + 4);
      std::string line =
          r.onlyDram
              ? Format("%d,%d,%s,%s,%s,%d", rec[0], step, temp[1].c_str(), temp[2].c_str(),
                       temp[3].c_str(), time)
              : Format("%d,%d,%s,%s,%s,%s,%s,%s,%d", rec[0], step, temp[1].c_str(), temp[2].c_str(),
                       temp[3].c_str(), temp[4].c_str(), temp[5].c_str(), temp[6].c_str(), time);
      r.temperatureCsv.Write(line + "\r\n");
      out.Add(line);
      if (time > r.longestTime) r.longestTime = time;
    }
  }
  return true;
}
