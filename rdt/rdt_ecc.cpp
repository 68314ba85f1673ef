// RDT read-out, ECC statistics of the over-threshold bit counts of the bad-block log.
#include <algorithm>

#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "platform/format.h"
#include "rdt/rdt_read_out.h"

namespace {

// The value raised to the next multiple of 10.
int64_t Up10(int64_t x) { return (x + 9) / 10 * 10; }

}  // namespace

void CSlotWorker::WriteRDTEccStatistics(bool slc, const std::vector<int32_t> (*perCeDie)[8],
                                        std::vector<int32_t>* values) {
  if (values == nullptr || values->empty()) return;
  std::vector<int32_t>& a = *values;
  std::sort(a.begin(), a.end());
  size_t n = a.size();
  int64_t min = a.front(), max = a.back();
  int64_t sum = 0;
  for (int32_t v : a) sum += v;
  int range = driveini::ReadInt(g_ParamFDBIniPath, "RDT", "RDT_ECC_Range", 0);
  if (range < 0 || range > 20) range = 5;

  // The mode is taken from all values over the same bins.
  size_t modeBin = 0;
  if (range > 0) {
    size_t bins = static_cast<size_t>((max - min) / range + 1);
    std::vector<int64_t> counts(bins, 0);
    if (perCeDie != nullptr) {
      for (int ce = 0; ce < 16; ++ce) {
        for (int die = 0; die < 8; ++die) {
          const std::vector<int32_t>& list = perCeDie[ce][die];
          if (list.empty()) continue;
          std::fill(counts.begin(), counts.end(), 0);
          for (int32_t v : list) {
            if (v < min) continue;
            size_t bin = static_cast<size_t>((v - min) / range);
            if (bin < bins) ++counts[bin];
          }
          WriteReport(Format("CE:%2d Die:%d", ce, die), true);
          for (size_t i = 0; i < bins; ++i) {
            WriteReport(
                Format("    ECC: %3d -> %3d = %3d;", static_cast<int>(min + i * range),
                       static_cast<int>(min + (i + 1) * range - 1), static_cast<int>(counts[i])),
                true);
          }
        }
      }
    }
    std::fill(counts.begin(), counts.end(), 0);
    for (int32_t v : a) ++counts[static_cast<size_t>((v - min) / range)];
    for (size_t i = 0; i < bins; ++i) {
      if (counts[i] > counts[modeBin]) modeBin = i;
    }
  }
  int mode = static_cast<int>(Up10(min + static_cast<int64_t>(modeBin) * range));
  int mean = static_cast<int>(Up10(sum / static_cast<int64_t>(n)));
  int median = static_cast<int>(Up10((int64_t{a[(n - 1) / 2]} + a[n / 2]) / 2));
  const char* prefix = slc ? "SLC ECC  " : "ECC  ";
  WriteReport(Format("%sMode       = %d", prefix, mode), true);
  WriteReport(Format("%sMean       = %d", prefix, mean), true);
  WriteReport(Format("%sMedian     = %d", prefix, median), true);
}
