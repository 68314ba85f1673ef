// The closing stage of the bad-block scan: pass, fail naming the flash packages to replace, or
// (scan form with automatic capacity) the largest listed capacity whose per-plane limit no plane
// count reaches.
//
// Sizes (AutoCapacity_SizeArray) and percentages (AutoCapacity_MaxBadPercent, or
// AutoCapacity_MaxBadPercent_<n>CE with the dynamic CE map) are each sorted largest first and
// paired by position; the capacity choice pairs them its own way and is not used for the walk.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/station_utils.h"
#include "flash/bad_block_scan_state.h"
#include "platform/clock.h"
#include "platform/format.h"

namespace {

using State = CSlotWorker::BadBlockScanState;

constexpr uint32_t kLadder[] = {1024, 960, 896, 840, 720, 600, 480, 420, 384, 360, 320, 300,
                                240,  220, 180, 120, 90,  60,  44,  30,  20,  15,  7};
constexpr uint32_t kStationMP = 3;
constexpr uint32_t kStationEraseMP = 4;
constexpr uint32_t kStationScanBB = 10;

// The replacement list: board locations of failing CEs, each once.
class ReplaceList {
 public:
  void Add(const std::string& location) {
    if (location.empty()) return;
    if (std::find(m_items.begin(), m_items.end(), location) != m_items.end()) return;
    m_items.push_back(location);
  }
  void Clear() { m_items.clear(); }
  // "[a,b]", or empty when no location was collected.
  std::string Text() const {
    if (m_items.empty()) return std::string();
    std::string out = "[";
    for (size_t i = 0; i < m_items.size(); ++i) out += (i ? "," : "") + m_items[i];
    return out + "]";
  }

 private:
  std::vector<std::string> m_items;
};

}  // namespace

bool CSlotWorker::JudgeBadBlockScan(BadBlockScanState& s) {
  ReplaceList replace;
  auto ceSelected = [&](uint32_t ce) {
    return m_wCEMap == 0 || (ce < 16 && (m_wCEMap >> ce & 1) != 0);
  };
  auto pass = [&]() {
    double seconds = static_cast<double>(platform::ProgramClock() - s.startClock) / 1000.0;
    WriteReport(Format("Scan Bad Process OK- Total take %.3f sec.", seconds), true);
    return true;
  };
  auto failTooMuch = [&]() {
    Fail("F_J10", "Flash Bad Block Too Much, Ref. CENo-CHNo to replace corresponding Flash." +
                      replace.Text());
    if (driveini::ReadInt(g_ParamIniPath, "Options", "ShowBinLevel", 0) != 0 &&
        driveini::ReadInt(g_ParamIniPath, "Options", "SetBin1Cap", 0) != 0 &&
        (m_nTestStation == kStationMP || m_nTestStation == kStationEraseMP ||
         m_nTestStation == kStationScanBB) &&
        s.blockInfo != nullptr) {
      m_bRDTFail = 1;
      auto copy = std::make_unique<BlockInfoRecord>(*s.blockInfo);
      m_strRDTFailMark = GetRDTResultBins(*copy);
    }
    WriteErrorReport();
    return false;
  };

  // 1. The counts are taken: the table buffer goes.
  FreeBlockStatusMap();
  if (!s.overSpec && !s.autoCapacity) return pass();
  // 2.
  std::string capacityText =
      driveini::ReadTrimmed(g_ParamIniPath, "Options", "SetSSDSize", "", 260);
  if (capacityText.empty() || capacityText == "0") {
    capacityText = driveini::ReadTrimmed(kRUZeriSettingPath, "General Info", "Capacity", "", 260);
  }
  uint32_t driveGB = m_PhysicalSize / 1024;
  // 3.
  bool failed = false;
  if (!s.autoCapacity && !s.autoCapToDefault) {
    WriteReport("Following Flash Bad Block Over Spec. Replace it:", true);
    int number = 0;
    for (uint32_t ce = 0; ce < s.ceLoopBound; ++ce) {
      if (s.verdict[ce] != State::kOverSpec) continue;
      WriteReport(Format("   %d. CENo= %u", ++number, ce), true);
      replace.Add(GetBoardFlashMapIni(static_cast<uint16_t>(ce)));
    }
    failed = true;
  }
  // 4.
  if (!s.scanForm) {
    if (s.overLater) {
      Fail("F_J27",
           "Flash Bad Block Too Much(Later), Ref. CENo-CHNo to replace corresponding Flash." +
               replace.Text());
      WriteErrorReport();
      return false;
    }
    return failed ? failTooMuch() : pass();
  }
  if (failed) return failTooMuch();

  // 5.
  WriteReport(s.autoCapacity ? "Enable auto capacity" : "Enable auto capacity to Default", true);
  std::string percentKey = "AutoCapacity_MaxBadPercent";
  if (s.dynamicCE) {
    percentKey = Format("AutoCapacity_MaxBadPercent_%uCE", m_nCECount);
    WriteReport("Select " + percentKey, true);
  }
  std::vector<int> sizes = platform::NumberList(
      driveini::ReadTrimmed(g_ParamFDBIniPath, "Options", "AutoCapacity_SizeArray", "", 512));
  std::vector<int> percents;
  for (int p : platform::NumberList(
           driveini::ReadTrimmed(g_ParamFDBIniPath, "Options", percentKey.c_str(), "", 512))) {
    percents.push_back(static_cast<uint8_t>(p));
  }
  std::sort(sizes.begin(), sizes.end(), std::greater<int>());
  std::sort(percents.begin(), percents.end(), std::greater<int>());
  size_t n = std::min(sizes.size(), percents.size());

  // 6.
  int target = 0;
  int defaultSize = 0;
  if (capacityText == "MaxSize" ||
      (!capacityText.empty() && std::atoi(capacityText.c_str()) == static_cast<int>(driveGB))) {
    size_t position = 0;
    for (; position < std::size(kLadder); ++position) {
      if (kLadder[position] < driveGB) break;
    }
    if (position < std::size(kLadder)) defaultSize = static_cast<int>(kLadder[position]);
    for (size_t i = position; i < n; ++i) {
      if (sizes[i] <= static_cast<int>(driveGB) && sizes[i] <= defaultSize && percents[i] != 0) {
        defaultSize = sizes[i];
        break;
      }
    }
    target = GetCapacity();
  } else {
    target = std::atoi(capacityText.c_str());
  }

  // 7.
  if (target == 0 || n == 0 || !(s.autoCapacity || (s.autoCapToDefault && defaultSize != 0))) {
    return failTooMuch();
  }
  size_t start = 0;
  for (size_t i = 0; i < n; ++i) {
    if (sizes[i] <= target) {
      start = i;
      break;
    }
  }
  failed = false;
  for (size_t i = start; i < n; ++i) {
    int size = sizes[i];
    if (s.autoCapToDefault) {
      if (size < defaultSize) return failTooMuch();
      if (size != target && size != defaultSize) continue;
    }
    uint32_t limit = flashscan::PlaneLimit(m_nBlocksPerCE, static_cast<uint32_t>(percents[i]),
                                           m_nDiePerCE, m_nPlaneCount, s.maxBBOffset);
    WriteReport(Format("Auto capacity size = %d, Max Bad Percent = %d, Max Bad = %u", size,
                       percents[i], limit),
                true);
    WriteReport(Format("Get CE Map=%x", m_wCEMap), true);
    std::fill(std::begin(s.verdict), std::end(s.verdict), State::kUnjudged);
    replace.Clear();
    bool marked = false;
    for (uint32_t ce = 0; ce < s.ceLoopBound && !(marked && !s.autoCapToDefault); ++ce) {
      if (!ceSelected(ce)) continue;
      bool over = false;
      for (uint32_t die = 0; die < m_nDiePerCE && !over; ++die) {
        for (uint32_t p = 0; p < m_nPlaneCount; ++p) over = over || s.counts[ce][die][p] >= limit;
      }
      if (!over) continue;
      s.verdict[ce] = State::kOverSpec;
      marked = true;
      replace.Add(GetBoardFlashMapIni(static_cast<uint16_t>(ce)));
    }
    if (!marked) {
      m_nAutoCapacitySize = static_cast<uint32_t>(size);
      WriteReport(Format("Select capacity size = %d, Max Bad Percent = %d, Max Bad = %u", size,
                         percents[i], limit),
                  true);
      if (s.blockInfo != nullptr) {
        s.blockInfo->SetU32(BlockInfoRecord::kMaxBadPerPlaneOffset, limit);
      }
      return pass();
    }
    failed = true;
  }
  return failed ? failTooMuch() : pass();
}
