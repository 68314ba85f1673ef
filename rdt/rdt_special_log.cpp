// RDT read-out, special test logs: the special test (STL) and baking test (BTL) records, listed
// in four tables and judged against the later-bad limits.
//
// Record (32 bytes, little-endian):
//   0 failure type  1 CE  2 channel  3 plane  4 u16 block (types 10, 11: u32 4-7)  6 u16 page
//   8 s8 temperature  9 retry count  10 BTL mode (0 TLC, 1 SLC)  11 u16 raw bit errors (0xFFFF
//   invalid)  13 log kind (0x1B TLC STL, 0x1C BTL, 0x1D SLC STL)  14 u32 max program time (us)
//   18 u16 cycle (kind 0x1D: x 1000)
// End of the log: EE EE EE EE 00 00 00 00 EE EE EE EE 11 11 11 11.
#include <cstring>

#include "drive/ata_text.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "rdt/rdt_read_out.h"

namespace {

constexpr size_t kRecord = 32;
constexpr size_t kMaxErrorBitEntries = 6400;
const uint8_t kEndRecord[16] = {0xEE, 0xEE, 0xEE, 0xEE, 0,    0,    0,    0,
                                0xEE, 0xEE, 0xEE, 0xEE, 0x11, 0x11, 0x11, 0x11};

const char* FailureText(uint8_t type) {
  switch (type) {
    case 0:
      return "PASS";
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
      return "Read data is 0xFF";
    case 8:
      return "Hang fail";
    case 9:
      return "Emergency save";
    case 10:
      return "Retry level statics";
    case 11:
      return "ECC- bit statics";
    case 15:
      return "Loop mask for the loop that no errors happen";
    case 255:
      return "end of log";
    default:
      return "un_known";
  }
}

// Raw bit errors allowed below each cycle bound.
struct Criterion {
  uint32_t below;
  uint32_t allowed;
};
const Criterion kEccBitCriteria[] = {{100, 22}, {200, 25}, {300, 27}, {400, 28}, {500, 29},
                                     {600, 31}, {700, 32}, {800, 34}, {900, 35}, {1000, 36}};

struct MaxErrorBitEntry {
  uint32_t cycle, ce, channel, die, plane, block, bits;
};

enum class Pass { kTlcStl, kSlcStl, kTlcBtl, kSlcBtl };

struct PassState {
  uint32_t laterBad[32][4] = {};
  bool overEcc = false;
  bool abnormal = false;
  std::vector<MaxErrorBitEntry> entries;
};

// Lists one pass into the report (opened once for the whole table) and counts its findings;
// false when the report cannot be opened.
bool ListPass(CSlotWorker* w, const std::vector<uint8_t>& log, Pass pass, PassState* state,
              std::string* failPath) {
  bool stl = pass == Pass::kTlcStl || pass == Pass::kSlcStl;
  static const char* const kTitles[] = {"TLC Special Test Log(STL):", "SLC Special Test Log(STL):",
                                        "TLC Baking Test Log(BTL):", "SLC Baking Test Log(BTL):"};
  w->WriteReport(kTitles[static_cast<int>(pass)], true);
  w->WriteReport(stl ? "Cycle,CE_No,Channel_No,Plane_No,Block_No,Page_No,Max_tProgram(ms),"
                       "Raw_bit_Error,Retry_Count,Temp.,Failed_Type"
                     : "CE_No,Channel_No,Plane_No,Block_No,Raw_bit_Error,Retry_Count,Temp.,"
                       "Failed_Type",
                 true);
  RdtReportLines out(w);
  const std::string path = w->m_strLastReportPath;
  if (!path.empty() && !out.Open(path)) {
    *failPath = path;
    return false;
  }
  for (size_t at = 0; at + kRecord <= log.size(); at += kRecord) {
    const uint8_t* rec = log.data() + at;
    if (std::memcmp(rec, kEndRecord, 16) == 0) break;
    if (stl) {
      static const uint8_t kZero[16] = {};
      if (std::memcmp(rec, kZero, 16) == 0) state->abnormal = true;
    }
    uint8_t type = rec[0], ce = rec[1], channel = rec[2], kind = rec[13];
    if (type == 12 || ce >= 32 || channel >= 4) continue;
    bool match = pass == Pass::kTlcStl   ? kind == 0x1B
                 : pass == Pass::kSlcStl ? kind == 0x1D
                 : pass == Pass::kTlcBtl ? kind == 0x1C && rec[10] == 0
                                         : kind == 0x1C && rec[10] == 1;
    if (!match) continue;
    if (type >= 2 && type <= 4) ++state->laterBad[ce][channel];
    if (type == 5) state->overEcc = true;
    uint32_t block = atatext::GetU16(rec + 4);
    uint32_t page = atatext::GetU16(rec + 6);
    if (type == 10 || type == 11) {
      block = atatext::GetU32(rec + 4);
      page = 0;
    }
    uint32_t bits = atatext::GetU16(rec + 11);
    std::string bitsText = bits == 0xFFFF ? std::string("Invalid") : Format("%d", bits);
    int temperature = static_cast<int8_t>(rec[8]);
    uint32_t cycle = atatext::GetU16(rec + 18);
    if (kind == 0x1D) cycle *= 1000;
    std::string line;
    if (stl) {
      line = Format("%d,%d,%d,%d,%d,%d,%.3f,%s,%d,%d,%s", cycle, ce, channel, rec[3], block, page,
                    atatext::GetU32(rec + 14) / 1000.0, bitsText.c_str(), rec[9], temperature,
                    FailureText(type));
    } else {
      line = Format("%d,%d,%d,%d,%s,%d,%d,%s", ce, channel, rec[3], block, bitsText.c_str(), rec[9],
                    temperature, FailureText(type));
    }
    out.Add(line);
    if (pass == Pass::kTlcStl) {
      for (const Criterion& c : kEccBitCriteria) {
        if (cycle < c.below) {
          if (bits > c.allowed && state->entries.size() < kMaxErrorBitEntries) {
            state->entries.push_back({cycle, ce, channel, 0, rec[3], block, bits});
          }
          break;
        }
      }
    }
  }
  return true;
}

}  // namespace

bool CSlotWorker::RdtSpecialLog(RdtReadOut& r) {
  if (r.specialSectors == 0 || (r.onlyDram && r.badBlockSectors == 0)) return true;
  std::vector<uint8_t> log;
  if (r.specialSectors > kRdtMaxLogSectors || !RdtAllocate(&log, r.specialSectors * 512)) {
    return RdtFail("I_T51", "Memory malloc fail !!");
  }
  bool read = RdtReadLogPieces(
      r.specialSectors, &log, false, "Issue Get_RDT_BadBlock_SpecialLog command Failed !!",
      [&](uint8_t* buffer, uint16_t first, uint32_t count) {
        return m_pSataCmd->GetRDTBadBlockSpecialLog(buffer, count, first) != 0;
      });
  if (!read) return false;

  const std::string& ini = g_ParamIniPath;
  auto judgeLaterBad = [&](const PassState& s, const char* kind, int limit, const char* message) {
    std::string locations, ces;
    bool over = false;
    for (uint32_t ce = 0; ce < 32; ++ce) {
      for (uint32_t ch = 0; ch < 4; ++ch) {
        if (s.laterBad[ce][ch] <= static_cast<uint32_t>(limit)) continue;
        WriteReport(Format("[Error] (CENo_%d,CHNo_%d)%s Later Bad Number(%d) over Spec(%d)", ce, ch,
                           kind, s.laterBad[ce][ch], limit),
                    true);
        over = true;
        RdtAddReplaceLocation(&locations, &ces, ce);
      }
    }
    if (!over) return true;
    return RdtFail("F_T36", std::string(message) + locations + "]" + ces);
  };
  auto listAll = [&](Pass first, PassState* state) {
    std::string failPath;
    for (Pass p : {first, static_cast<Pass>(static_cast<int>(first) + 1)}) {
      if (!ListPass(this, log, p, state, &failPath)) {
        return RdtFail("A_T08", Format("Open Log Save File: %s Failed!!!", failPath.c_str()));
      }
    }
    return true;
  };

  PassState stl;
  if (!listAll(Pass::kTlcStl, &stl)) return false;
  int stlLimit = driveini::ReadInt(ini, "Options", "STL_LaterBad_Spec", 0);
  if (!judgeLaterBad(stl, "STL", stlLimit,
                     "RDT STL Testing failed!!! Replace above abnormal Flash.")) {
    return false;
  }
  if (stl.overEcc) return RdtFail("F_T37", "Have found Over ECC in STL log !!!");
  if (stl.abnormal) {
    // Each slot keeps its own copy, written whole before it takes the name.
    std::string name = Format(".\\STLLogdata_%d.BIN", m_nSlotNo);
    std::string temporary = name + ".tmp";
    if (SaveBufferToFile(temporary, log.data(), static_cast<uint32_t>(log.size()))) {
      platform::MoveFile(temporary, name, true);
    } else {
      platform::DeleteFile(temporary);
    }
    return RdtFail("F_T38", "Have found Abnormal Log (All 0x00) in STL log !!!");
  }
  if (driveini::ReadInt(ini, "Options", "SpecialTest_CheckECC", 0) != 0 && !stl.entries.empty()) {
    for (const MaxErrorBitEntry& e : stl.entries) {
      WriteReport(Format("[Error] Max Error Bit Over Criteria On CE_%d, Die_%d Plane_%d, "
                         "Block_%d (PE Cycle = %d,Error Bit = %d) ",
                         e.ce, e.die, e.plane, e.block, e.cycle, e.bits),
                  true);
    }
    return RdtFail("F_T40", "Max Error Bit Over Criteria.");
  }

  PassState btl;
  if (!listAll(Pass::kTlcBtl, &btl)) return false;
  int btlLimit = driveini::ReadInt(ini, "Options", "BTL_LaterBad_Spec", 0);
  if (!judgeLaterBad(btl, "BTL", btlLimit,
                     "RDT BTL Testing failed!!! Replace above abnormal Flash.")) {
    return false;
  }
  if (btl.overEcc) return RdtFail("F_T37", "Have found Over ECC in BTL log !!!");
  return true;
}
