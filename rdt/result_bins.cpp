// Capacity bins of the CEs of a drive with too many bad blocks: each present CE of 0-15 gets the
// first bin 1-9 whose limit its worst plane (factory + later bad, over every slot and plane of
// the block-information record) meets.
//
// Capacity mode: bin n's limit is the per-plane limit of the percentage the capacity choice
// gives SetBin<n>Cap. 4-plane mode (RDTResult station, 4 planes, RDTResult_4PBin1Percent set):
// a per-plane limit of RDTResult_4PBin<n>Percent and a limit of RDTResult_2PBin<n>Percent on
// the planes 0+2 and 1+3 taken together.
#include <algorithm>
#include <bit>
#include <string>

#include "drive/block_info_record.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "flash/bad_block_scan_state.h"
#include "platform/format.h"

namespace {

constexpr uint32_t kCes = 16;
constexpr int kUnset = 0;
constexpr int kNG = -1;
constexpr uint32_t kStationRDTResult = 2;

// Bin n when the worst count meets the limit, NG when an unset bin misses it.
void Grade(int* bin, int n, uint32_t worst, uint32_t limit) {
  if (*bin != kUnset && *bin != kNG) return;
  if (worst <= limit) {
    *bin = n;
  } else if (*bin == kUnset) {
    *bin = kNG;
  }
}

}  // namespace

std::string CSlotWorker::GetRDTResultBins(const BlockInfoRecord& record) {
  bool present[kCes] = {};
  for (uint32_t c = 0; c < kCes; ++c) {
    if (m_wCEMap != 0) {
      present[c] = (m_wCEMap >> c & 1) != 0;
    } else if (m_bPhysicalCEIndex) {
      present[c] = (m_qwCEPresentMap >> c & 1) != 0;
    } else {
      present[c] = static_cast<uint32_t>(std::popcount(m_qwCEPresentMap)) > c;
    }
  }
  const uint32_t offset = flashscan::MaxBBOffset();
  bool fourPlane =
      m_nTestStation == kStationRDTResult && m_nPlaneCount == 4 &&
      driveini::ReadInt(g_ParamFDBIniPath, "Options", "RDTResult_4PBin1Percent", 0) != 0;

  auto both = [&](uint32_t c, uint32_t h, uint32_t p) {
    return record.Early(c, h, p) + record.Kind(c, h, p, 0);
  };
  uint32_t worstPlane[kCes] = {};
  uint32_t worstPair[kCes] = {};
  for (uint32_t c = 0; c < kCes; ++c) {
    for (uint32_t h = 0; h < BlockInfoRecord::kSlots; ++h) {
      for (uint32_t p = 0; p < BlockInfoRecord::kPlanes; ++p) {
        worstPlane[c] = std::max(worstPlane[c], both(c, h, p));
      }
      worstPair[c] =
          std::max({worstPair[c], both(c, h, 0) + both(c, h, 2), both(c, h, 1) + both(c, h, 3)});
    }
  }

  int planeBin[kCes] = {};
  int pairBin[kCes] = {};
  for (int n = 1; n <= 9; ++n) {
    uint32_t planeLimit = 0;
    uint32_t pairLimit = 0;
    if (fourPlane) {
      int planePercent = driveini::ReadInt(g_ParamFDBIniPath, "Options",
                                           Format("RDTResult_4PBin%dPercent", n).c_str(), 0);
      int pairPercent = driveini::ReadInt(g_ParamFDBIniPath, "Options",
                                          Format("RDTResult_2PBin%dPercent", n).c_str(), 0);
      planeLimit =
          flashscan::PlaneLimit(m_nBlocksPerCE, static_cast<uint32_t>(std::max(0, planePercent)),
                                m_nDiePerCE, m_nPlaneCount, offset);
      pairLimit = flashscan::PlaneLimit(
          m_nBlocksPerCE, static_cast<uint32_t>(std::max(0, pairPercent)), m_nDiePerCE, 2, offset);
    } else {
      int capacity =
          driveini::ReadInt(g_ParamIniPath, "Options", Format("SetBin%dCap", n).c_str(), 0);
      if (capacity == 0) continue;
      int percent = SelectAutoCapacity(capacity);
      if (percent == 0) continue;
      planeLimit = flashscan::PlaneLimit(m_nBlocksPerCE, static_cast<uint32_t>(percent),
                                         m_nDiePerCE, m_nPlaneCount, offset);
    }
    for (uint32_t c = 0; c < kCes; ++c) {
      if (!present[c]) continue;
      Grade(&planeBin[c], n, worstPlane[c], planeLimit);
      if (fourPlane) Grade(&pairBin[c], n, worstPair[c], pairLimit);
    }
  }

  std::string text = "CE:Bin number";
  WriteReport(text, true);
  for (uint32_t c = 0; c < kCes; ++c) {
    if (!present[c]) continue;
    std::string location = GetBoardFlashMapIni(static_cast<uint16_t>(c));
    std::string line;
    if (fourPlane) {
      if (planeBin[c] == kUnset) continue;
      std::string name = Format("CE%u[%s]", c, location.c_str());
      std::string bin = planeBin[c] == kNG ? "NG" : Format("Bin%d", planeBin[c]);
      line = name + ":4P:" + bin;
      text += "*" + name + ":*4P:" + bin;
      std::string pair = pairBin[c] == kNG      ? ", 2P:NG"
                         : pairBin[c] == kUnset ? std::string()
                                                : Format(", 2P:Bin%d", pairBin[c]);
      line += pair;
      text += pair;
    } else if (planeBin[c] == kUnset) {
      line = Format("CE%u:x", c);
      text += "*" + line;
    } else {
      line = planeBin[c] == kNG ? Format("CE%u:NG[%s]", c, location.c_str())
                                : Format("CE%u:Bin %d[%s]", c, planeBin[c], location.c_str());
      text += "*" + line;
    }
    WriteReport(line, true);
  }
  return text;
}
