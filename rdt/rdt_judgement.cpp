// RDT read-out, bad-block judgement: where the high-ECC blocks lie, the counts of every CE,
// channel, die and plane against the per-plane limit, the flashes to replace, and the counts
// added to the caller's block-info record (RDT form: the "slot" index is the channel).
#include <algorithm>
#include <cstdlib>
#include <map>

#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "platform/format.h"
#include "rdt/rdt_limit.h"
#include "rdt/rdt_read_out.h"

bool CSlotWorker::RdtJudgement(RdtReadOut& r) {
  // Later-bad address histogram.
  int range = driveini::ReadInt(g_ParamFDBIniPath, "RDT", "RDT_BB_Range", 0);
  if (range < 10 || range > 1000) range = 100;
  uint32_t width = static_cast<uint32_t>(range);
  for (uint32_t ce = 0; ce < 16; ++ce) {
    if (r.highEccBlocks[ce].empty()) continue;
    uint32_t bins = m_nBlocksPerCE / width + 1;
    // Only bins that hold a block are reported; the blocks per CE come from the drive.
    std::map<uint32_t, uint32_t> counts;
    for (uint32_t block : r.highEccBlocks[ce]) {
      // A block the CE does not have falls into no bin.
      if (block < m_nBlocksPerCE) ++counts[block / width];
    }
    WriteReport(Format("CE:%02d LBB Addr.:", ce), true);
    for (const auto& [i, count] : counts) {
      uint32_t upper = i + 1 == bins ? m_nBlocksPerCE - 1 : (i + 1) * width - 1;
      WriteReport(Format("      %d ~ %d= %d  ", i * width, upper, count), true);
    }
  }
  r.badBlockLog.clear();
  r.badBlockLog.shrink_to_fit();
  r.badBlockCsv.Close();
  r.eccCsv.Close();

  if (r.notCompleted) return RdtFail("M_T24", "RDT Testing not completed !!!");

  auto line = [&](const std::string& text) {
    m_strErrorMsg = text;
    WriteReport(text, true);
  };
  uint32_t planeLimit = r.maxBadPerPlane;
  line(Format("[All Bad Spec] %d", r.maxBadAll));
  line(Format("[Plane Bad Spec] %d", planeLimit));

  bool failed = false;
  bool limitTaken = false;
  std::string locations, ces;
  uint32_t dies = std::min<uint32_t>(m_nDiePerCE, 8);
  uint64_t map = m_qwCEPresentMap;
  uint32_t physical = 0;
  r.totalLaterBad = 0;
  for (uint32_t k = 0; k < 32; ++k) {
    if (map == 0) {
      physical = k;
    } else if (m_bPhysicalCEIndex) {
      if ((map >> k & 1) == 0) continue;
      physical = k;
    } else {
      uint32_t seenBits = 0;
      for (uint32_t bit = 0; bit < 64; ++bit) {
        if ((map >> bit & 1) && seenBits++ == k) {
          physical = bit;
          break;
        }
      }
    }
    for (uint32_t ch = 0; ch < 4; ++ch) {
      bool seen = r.seen[k][ch] != 0;
      for (uint32_t die = 0; die < dies; ++die) {
        const uint32_t(&ob)[4] = r.ob[k][ch][die];
        const uint32_t(&rb)[4][4] = r.rb[k][ch][die];
        const uint32_t(&slc)[4][4] = r.rbSlc[k][ch][die];
        uint32_t obSum = 0, rbSum = 0;
        for (int p = 0; p < 4; ++p) {
          obSum += ob[p];
          rbSum += rb[p][0];
        }
        if (seen && m_nPlaneCount >= 1 && m_nPlaneCount <= 4) {
          auto planeLine = [&](const char* head, auto value) {
            std::string text = Format("%s CE: %d, CH: %d, Die: %d", head, physical, ch, die);
            for (uint32_t p = 0; p < m_nPlaneCount; ++p)
              text += Format(", Plane%d=%d", p, value(p));
            line(text);
          };
          planeLine("[OB]  ", [&](uint32_t p) { return ob[p]; });
          planeLine("[RB]  ", [&](uint32_t p) { return rb[p][0]; });
          planeLine("[RB_SLC]", [&](uint32_t p) { return slc[p][0]; });
        }
        for (int p = 0; p < 4; ++p) rbSum += slc[p][0];
        r.totalLaterBad += rbSum;
        if (!seen) continue;

        if (!limitTaken) {
          limitTaken = true;
          std::string text;
          if (TakeRDTResultBBLimit(&text) && !text.empty() && text != "0") {
            line(Format("RDT Result Bad Block limit = %s", text.c_str()));
            if (text.find('%') != std::string::npos) {
              text.erase(std::remove(text.begin(), text.end(), '%'), text.end());
              uint32_t percent = static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
              uint32_t planes = m_nPlaneCount == 0 ? 1 : m_nPlaneCount;
              uint32_t limit = m_nBlocksPerCE * percent / 100 / m_nDiePerCE / planes;
              planeLimit = limit > r.maxBBOffset ? limit - r.maxBBOffset : 0;
            } else {
              planeLimit = static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
            }
            line(Format("RDT Result max bad per plane = %d", planeLimit));
          }
        }
        if (planeLimit != 0) {
          for (uint32_t p = 0; p < 4; ++p) {
            uint32_t allBad = ob[p] + rb[p][0] + slc[p][0];
            if (allBad <= planeLimit) continue;
            line(
                Format("[Error] CE: %d, CH: %d, Die: %d, P%d, All Bad PrePlane Number(%d) over "
                       "Spec(%d)",
                       physical, ch, die, p, allBad, planeLimit));
            failed = true;
            RdtAddReplaceLocation(&locations, &ces, physical);
          }
        }
        uint32_t kinds[2][4] = {};
        for (int p = 0; p < 4; ++p) {
          for (int kind = 1; kind < 4; ++kind) {
            kinds[0][kind] += slc[p][kind];
            kinds[1][kind] += rb[p][kind];
          }
        }
        uint32_t un = rbSum - (kinds[1][1] + kinds[1][2] + kinds[1][3]);
        WriteReport(Format("[total] CE_%d, CH_%d, Die_%d: All Bad = %d, OB = %d, RB = "
                           "%d(SLCEB:%d/SLCPB:%d/SLCRB:%d/E:%d/P:%d/R:%d/un:%d)",
                           physical, ch, die, obSum + rbSum, obSum, rbSum, kinds[0][1], kinds[0][2],
                           kinds[0][3], kinds[1][1], kinds[1][2], kinds[1][3], un),
                    true);
        WriteTempReport(Format("[total]CE%d,CH%d,Die%d:AllB=%d,OB=%d,RB=%d(SLCEB:%d/SLCPB:%d/"
                               "SLCRB:%d/E:%d/P:%d/R:%d/un:%d)",
                               physical, ch, die, obSum + rbSum, obSum, rbSum, kinds[0][1],
                               kinds[0][2], kinds[0][3], kinds[1][1], kinds[1][2], kinds[1][3], un),
                        true, "");
      }
      if (r.blockInfoOut) {
        BlockInfoRecord& record = *r.blockInfoOut;
        for (uint32_t die = 0; die < dies; ++die) {
          for (uint32_t p = 0; p < 4; ++p) {
            record.SetEarly(k, ch, p, record.Early(k, ch, p) + r.ob[k][ch][die][p]);
            for (uint32_t kind = 0; kind < 4; ++kind) {
              uint32_t add = r.rb[k][ch][die][p][kind] + r.rbSlc[k][ch][die][p][kind];
              record.SetKind(k, ch, p, kind, record.Kind(k, ch, p, kind) + add);
            }
          }
        }
      }
    }
  }

  const std::string& ini = g_ParamIniPath;
  if (r.keepOnJudgeFail || driveini::ReadInt(ini, "Options", "BBTtoSortBBT", 0) != 0) {
    failed = false;
  }
  if (!failed) return true;
  m_strErrorCode = "F_T31";
  if (driveini::ReadInt(ini, "Options", "ShowBinLevel", 0) != 0 &&
      driveini::ReadInt(ini, "Options", "SetBin1Cap", 0) != 0 && m_nTestStation == 2 &&
      r.blockInfoOut) {
    m_bRDTBinSet = 1;
    BlockInfoRecord* copy = new (std::nothrow) BlockInfoRecord(*r.blockInfoOut);
    m_strRDTBin = copy ? RdtResultBinsText(this, *copy) : std::string();
    delete copy;
  }
  r.result = false;
  std::string message = "[end]RDT Testing failed!!! Replace above abnormal Flash.";
  if (!locations.empty()) message += locations + "]" + ces;
  m_strErrorMsg = message;
  WriteErrorReport();
  return true;
}
