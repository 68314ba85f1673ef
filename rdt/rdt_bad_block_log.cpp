// RDT read-out, bad-block log: its records into the report and the bad-block CSV, the ECC
// section into the ECC-bit CSV, and the count tables and error-bit lists of the judgement.
//
// Record (32 bytes, little-endian):
//   0 fail type (1 factory, 2 erase, 3 program, 4 read UNC, 5 over threshold, 6 compare,
//     7 compare 0xFF, 8 time-out, 15 loop mark, 0xFF end of log)  1 CE  2 channel
//   3 total loop  4 u16 block  6 u16 page  8 run loop  9 run cycle  10 step | stage
//   11 u16 over-threshold bits  13 u24 time stamp  30 SLC  31 plane
// Markers: 20 20 20 20 blank record; AA 55 x4 end of records; at the first page boundary at or
// after the end of that record CC 33 CC 33 opens the ECC section of 4-byte entries (CE, max
// error bits, u16 block), ended by 33 CC 33 CC.
#include <cstring>

#include "drive/ata_text.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/station_utils.h"
#include "platform/format.h"
#include "rdt/rdt_read_out.h"
#include "ui/control.h"

namespace {

constexpr size_t kRecord = 32;
const uint8_t kEndOfRecords[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
const uint8_t kEccHeader[4] = {0xCC, 0x33, 0xCC, 0x33};
const uint8_t kEccEnd[4] = {0x33, 0xCC, 0x33, 0xCC};

std::string TypeText(uint8_t type) {
  switch (type) {
    case 1:
      return "Factory bad block";
    case 2:
      return "Erase fail";
    case 3:
      return "Program fail";
    case 4:
      return "Read uncorrectable fail";
    case 5:
      return "Read correctable bit over threshold";
    case 6:
      return "Read data compare fail";
    case 7:
      return "Read data compare fail(data all 0xff)";
    case 8:
      return "Trigger command time out";
    case 0xFF:
      return "end of log";
    default:
      return Format("%02x:un_known", type);
  }
}

const char* StageText(uint32_t stage) {
  switch (stage) {
    case 0:
      return "Pre read";
    case 1:
      return "Erase";
    case 2:
      return "Program";
    case 3:
      return "Post Read";
    default:
      return "";
  }
}

int ProgramToRead() {
  return driveini::ReadInt(kRUZeriSettingPath, "General Info", "ProgramtoRead", 0);
}

}  // namespace

bool CSlotWorker::RdtBadBlockLog(RdtReadOut& r) {
  uint64_t sectors = r.badBlockSectors;
  if (sectors > kRdtMaxLogSectors || !RdtAllocate(&r.badBlockLog, sectors * 512)) {
    return RdtFail("I_T51", "Memory malloc fail !!");
  }
  bool read = RdtReadLogPieces(sectors, &r.badBlockLog, true,
                               "Issue Get_RDT_BadBlock_Log command Failed !!",
                               [&](uint8_t* buffer, uint16_t first, uint32_t count) {
                                 return m_pSataCmd->GetRDTBadBlockLog(buffer, 0, first, count) != 0;
                               });
  if (!read) return false;

  if (r.saveCsv) {
    std::string bbFolder = RdtCsvFolder(m_strReportRoot, "BadBlock");
    std::string eccFolder = RdtCsvFolder(m_strReportRoot, "ECCBit");
    RdtMakeCsvFolder(bbFolder);
    RdtMakeCsvFolder(eccFolder);
    std::string bbPath = RdtCsvPath(bbFolder, "BadBlock", r.serial, m_nSlotNo);
    std::string eccPath = RdtCsvPath(eccFolder, "ECCBit", r.serial, m_nSlotNo);
    if (!r.badBlockCsv.Open(bbPath)) {
      r.badBlockLog.clear();
      return RdtFail("A_T08", Format("Open BadBlock Save File: %s Failed!!!", bbPath.c_str()));
    }
    if (!r.eccCsv.Open(eccPath)) {
      r.badBlockCsv.Close();
      r.badBlockLog.clear();
      return RdtFail("A_T08", Format("Open ECCBit Save File: %s Failed!!!", eccPath.c_str()));
    }
    std::string drive = RdtCsvDriveLine(r.serial, m_strFWVersion, m_PhysicalSize, r.apVersion,
                                        m_nCECount, r.flashIdText);
    r.badBlockCsv.Write(drive);
    r.eccCsv.Write(drive);
    r.badBlockCsv.Write(
        "Fail Type,CE,Channel,die,plane,Physical block address,page number,Total Loop,Run "
        "Loop,Run Cycle,Step number,Stage number,Over threshold correctable bit,Time Stamp\r\n");
    r.eccCsv.Write("CE,Physical block address,Max Error bit per block\r\n");
  }

  const std::vector<uint8_t>& log = r.badBlockLog;
  if (r.notCompleted) {
    // The total loop of the run, as the full walk takes it: byte 3 of the records up to their
    // end, so that the marks of an unfinished run are listed.
    for (size_t at = 0; at + kRecord <= log.size(); at += kRecord) {
      const uint8_t* rec = log.data() + at;
      if (std::memcmp(rec, "\x20\x20\x20\x20", 4) == 0) continue;
      if (std::memcmp(rec, kEndOfRecords, 8) == 0) break;
      if (rec[1] < 32 && rec[2] < 4) m_nRDTTotalLoop = rec[3];
    }
    WriteReport("Loop Mark,CE,Channel,Total_loop,Loop", true);
    RdtReportLines out(this);
    out.Open(ReportPath());
    for (size_t at = 0; at + kRecord <= log.size(); at += kRecord) {
      const uint8_t* rec = log.data() + at;
      m_nRDTRunLoop = rec[8];
      if (rec[0] == 15 && rec[3] == m_nRDTTotalLoop) {
        out.Add(Format("Loop Mark,%d,%d,%d,%d", rec[1], rec[2], rec[3], m_nRDTRunLoop));
      }
    }
    return true;
  }

  WriteReport("Bad Block Log:", true);
  WriteReport(
      "Fail Type,CE,Channel,die,plane,Physical block address,page number,Total Loop,Run "
      "Loop,Run Cycle,Step number,Stage number,Over threshold correctable bit,Time Stamp",
      true);

  // FAA loop modes: the caller's copy of the info record, else the settings. The loop count
  // comes from the record found in the log when the caller passed none.
  const uint8_t* modes = r.rdtInfoOut;
  int evenMode =
      modes ? (modes[14] & 0x0F) : driveini::ReadInt(g_ParamFDBIniPath, "RDT", "RDT_EvenLoop", 0);
  int oddMode =
      modes ? (modes[14] >> 4) : driveini::ReadInt(g_ParamFDBIniPath, "RDT", "RDT_OddLoop", 0);
  const uint8_t* info = r.rdtInfoOut ? r.rdtInfoOut : (r.infoFound ? r.info : nullptr);
  int loopCount = info ? info[56] * ((info[23] & 0x80) ? 2 : 1) : 0;
  bool faa = r.chkFaaSlc != 0 || r.chkFaaXlc != 0;

  uint32_t planes = m_nPlaneCount == 0 ? 1 : m_nPlaneCount;
  uint32_t pageBytes = m_nPageSectors * 512;
  bool endOfLog = false;
  size_t eccStart = 0;
  RdtReportLines out(this);
  out.Open(ReportPath());
  for (size_t at = 0; at + kRecord <= log.size(); at += kRecord) {
    const uint8_t* rec = log.data() + at;
    if (std::memcmp(rec, "\x20\x20\x20\x20", 4) == 0) continue;
    if (std::memcmp(rec, kEndOfRecords, 8) == 0) {
      // Page length 0: the log has no ECC section.
      if (pageBytes != 0) {
        uint64_t boundary = (at + 31 + pageBytes - 1) / pageBytes * pageBytes;
        if (boundary + 4 <= log.size() && std::memcmp(&log[boundary], kEccHeader, 4) == 0) {
          eccStart = static_cast<size_t>(boundary) + 4;
        }
      }
      break;
    }
    uint8_t type = rec[0], ce = rec[1], ch = rec[2];
    if (ce >= 32 || ch >= 4) continue;
    r.seen[ce][ch] = 1;
    m_nRDTTotalLoop = rec[3];
    uint32_t block = atatext::GetU16(rec + 4);
    uint32_t page = atatext::GetU16(rec + 6);
    uint32_t die = m_nPlaneBlockCount != 0 ? block / (m_nPlaneBlockCount * planes) : 0;
    bool slc = rec[30] != 0 && type != 1;
    uint32_t planeByte = rec[31];
    uint32_t slcPlane = block % planes;
    if (at % 8192 == 0 && r.progress) r.progress->SetPos(r.progress->GetPos() + 1);

    // A record outside the tables is listed but not counted. SLC records take their plane from
    // the block, so their plane byte does not matter.
    uint32_t plane = slc ? slcPlane : planeByte;
    bool countable = die < 8 && plane < 4;
    uint32_t* tlcKinds = countable ? r.rb[ce][ch][die][plane] : nullptr;
    uint32_t* slcKinds = countable ? r.rbSlc[ce][ch][die][plane] : nullptr;
    auto countRead = [&] {
      if (!countable) return;
      if (slc) {
        ++slcKinds[3];
      } else {
        ++tlcKinds[0];
        ++tlcKinds[3];
      }
    };
    switch (type) {
      case 1:
        if (countable) ++r.ob[ce][ch][die][planeByte];
        break;
      case 2:
        if (!countable) break;
        if (slc) {
          ++slcKinds[1];
        } else {
          ++tlcKinds[0];
          ++tlcKinds[1];
        }
        break;
      case 3:
        if (!countable) break;
        if (ProgramToRead() == 0) {
          if (slc) {
            ++slcKinds[2];
          } else {
            ++tlcKinds[0];
            ++tlcKinds[2];
          }
        } else {
          uint32_t* kinds = slc ? slcKinds : tlcKinds;
          if (!slc) ++kinds[0];
          ++kinds[r.programFailCount <= 10 ? 3 : 2];
          ++r.programFailCount;
        }
        break;
      case 4:
      case 5:
      case 6:
      case 7:
      case 8:
        countRead();
        break;
      case 0xFF:
        endOfLog = true;
        break;
      default:
        // Of no kind: at the plane byte, SLC or not.
        if (die < 8 && planeByte < 4) ++r.rb[ce][ch][die][planeByte][0];
        break;
    }
    if (!endOfLog) m_nRDTRunLoop = rec[8];

    std::string modeText;
    if (slc) {
      modeText = "(SLC Mode)";
      if (block != 0xFFFF && die < 8 && slcPlane < 4) {
        ++r.rbSlc[ce][ch][die][slcPlane][0];
        ++m_SLCLaterBadPerPlane[ce][ch][slcPlane];
      }
    }
    uint32_t step = rec[10] >> 4;
    std::string stage = StageText(rec[10] & 0x0F);
    uint32_t bits = atatext::GetU16(rec + 11);
    uint32_t stamp = uint32_t{rec[13]} | uint32_t{rec[14]} << 8 | uint32_t{rec[15]} << 16;
    uint32_t runLoop = rec[8], runCycle = rec[9];

    if (faa) {
      int cycle = static_cast<int>(runLoop * 2 + runCycle);
      bool loopTested = ((evenMode == 6 || evenMode == 7) && runCycle == 0) ||
                        ((oddMode == 6 || oddMode == 7) && runCycle == 1);
      if (loopTested != slc) cycle -= loopCount;
      if (cycle < 0) cycle = 0;
      if (slc && r.chkFaaSlc != 0 && cycle >= r.chkFaaSlc - 1) {
        if (!r.slcFaa) r.slcFaaBlock = block;
        r.slcFaa = true;
      }
      if (!slc && r.chkFaaXlc != 0 && cycle >= r.chkFaaXlc - 1) {
        if (!r.tlcFaa) r.tlcFaaBlock = block;
        r.tlcFaa = true;
      }
    }
    if (endOfLog) continue;

    std::string typeText = TypeText(type);
    std::string csv, report;
    bool thirdShape = false;
    if (type == 15) {
      csv = report = Format("%s,%d,%d,%s,%s,%d,%d,%s,%s,%s,%s", "Loop Mark", ce, ch, "NA", "NA",
                            rec[3], runLoop, "NA", "NA", "NA", "NA");
    } else if (type == 1) {
      csv = report =
          Format("%s,%d,%d,%d,%d,0x%x,%d,%d,%d,%d,%s,%s,%s,%d", typeText.c_str(), ce, ch, die,
                 planeByte, block, page, rec[3], runLoop, runCycle, "NA", "NA", "NA", stamp);
    } else {
      thirdShape = true;
      std::string bitsText = Format("%d", bits);
      csv = Format("%s%s,%d,%d,%d,%d,0x%x,%d,%d,%d,%d,%d,%s,%s,%d", typeText.c_str(),
                   modeText.c_str(), ce, ch, die, planeByte, block, page, rec[3], runLoop, runCycle,
                   step, stage.c_str(), bitsText.c_str(), stamp);
      std::string reportType = typeText;
      std::string reportStage = stage;
      if (typeText.find("Program") != std::string::npos && r.programFailCount < 10 &&
          ProgramToRead() != 0) {
        reportType = "Read data compare fail(9)";
        reportStage = "NA";
        ++r.programFailCount;
      }
      report = Format("%s%s,%d,%d,%d,%d,0x%x,%d,%d,%d,%d,%d,%s,%s,%d", reportType.c_str(),
                      modeText.c_str(), ce, ch, die, planeByte, block, page, rec[3], runLoop,
                      runCycle, step, reportStage.c_str(), bitsText.c_str(), stamp);
    }
    r.badBlockCsv.Write(csv + "\r\n");
    if (thirdShape) {
      int32_t v = static_cast<int32_t>(bits);
      if (v > 10 && v < 1000) {
        if (slc) {
          r.slcEcc.push_back(v);
        } else {
          r.tlcEcc.push_back(v);
          if (ce < 16 && die < 8) r.tlcEccPerCeDie[ce][die].push_back(v);
        }
      }
      if (v > 10 && ce < 16) r.highEccBlocks[ce].push_back(block);
    }
    out.Add(report);
    r.recordReported = true;
  }
  out.Close();

  // ECC section: entries are read only inside the log.
  if (eccStart != 0) {
    for (size_t at = eccStart; at + 4 <= log.size(); at += 4) {
      const uint8_t* e = log.data() + at;
      if (std::memcmp(e, kEccEnd, 4) == 0) break;
      r.eccCsv.Write(Format("%d,0x%x,%d\r\n", e[0], atatext::GetU16(e + 2), e[1]));
    }
  }

  if (!r.slcEcc.empty()) WriteRDTEccStatistics(true, nullptr, &r.slcEcc);
  if (!r.tlcEcc.empty()) WriteRDTEccStatistics(false, r.tlcEccPerCeDie, &r.tlcEcc);
  return true;
}
