// RDT read-out, bad-block limits: the early-bad and total later-bad limits of the settings and
// the maximum bad-block numbers of the drive's capacity; the header of the block-info record.
#include <cstdlib>

#include "drive/ata_text.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "platform/format.h"
#include "rdt/rdt_read_out.h"

namespace {

// The leading decimal number of a text, 0 without one.
uint32_t LeadingNumber(const std::string& text) {
  return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
}

bool StartsWithDigit(const std::string& text) {
  return !text.empty() && text[0] >= '0' && text[0] <= '9';
}

}  // namespace

void CSlotWorker::RdtLimits(RdtReadOut& r) {
  const std::string& ini = g_ParamIniPath;
  if (driveini::ReadInt(ini, "Options", "skip_BadSpec_byFW", 0) == 0) {
    // A power of 32 or more has no 32-bit value.
    uint32_t exponent = m_nDieSizeCode;
    uint64_t size = exponent < 32 ? (uint64_t{1} << exponent) / m_nDiePerCE : 0;
    WriteReport(Format("Die Size = %d GB", static_cast<int>(size)), true);
  }

  std::string earlySpec = driveini::ReadTrimmed(ini, "Options", "EarlyBad_Spec", "", 20);
  r.earlyBadLimit = earlySpec.empty() ? 0 : LeadingNumber(earlySpec);
  std::string percent = driveini::ReadTrimmed(ini, "Options", "EarlyBad_Spec_Percent", "", 5);
  if (!percent.empty()) {
    struct Prefix {
      const char* text;
      size_t length;
      double factor;
    };
    static const Prefix kPrefixes[] = {
        {"2%", 2, 0.02}, {"2.5%", 4, 0.025}, {"3%", 2, 0.03}, {"3.5%", 4, 0.035}, {"4%", 2, 0.04}};
    for (const Prefix& p : kPrefixes) {
      if (atatext::PrefixEqualsNoCase(percent, p.text, p.length)) {
        r.earlyBadLimit = static_cast<uint32_t>(m_nBlocksPerCE * p.factor);
        break;
      }
    }
  }
  r.totalLaterBadLimit =
      static_cast<uint32_t>(driveini::ReadInt(ini, "Options", "Total_LaterBad_Spec", 0));

  uint32_t maxPercent =
      static_cast<uint32_t>(driveini::ReadInt(ini, "Options", "Scan_MaxBadPercent", 0));
  if (maxPercent == 0) {
    std::string setSize = driveini::ReadTrimmed(ini, "Options", "SetSSDSize", "", 20);
    // "32GB" gives 32; text without a leading number counts as not set.
    int capacity = (setSize == "0" || !StartsWithDigit(setSize))
                       ? GetCapacity()
                       : static_cast<int>(LeadingNumber(setSize));
    int chosen = SelectAutoCapacity(capacity);
    if (chosen != 0) {
      maxPercent = static_cast<uint32_t>(chosen);
      WriteReport(Format("Get XCE %d GB, Max Bad block number Percent= %d ", capacity, chosen),
                  true);
    }
  }
  WriteReport(Format("Die Per Flash    = %d;", m_nDiePerCE), true);
  WriteReport(Format("Plane Number     = %d;", m_nPlaneCount), true);
  WriteReport(Format("Max Block Per CE = %d; ", m_nBlocksPerCE), true);
  WriteReport(Format("Get Max Bad block number Percent   = %d ", maxPercent), true);
  uint32_t planes = m_nPlaneCount == 0 ? 1 : m_nPlaneCount;
  uint32_t perPlane = m_nBlocksPerCE * maxPercent / 100 / m_nDiePerCE / planes;
  perPlane = perPlane > r.maxBBOffset ? perPlane - r.maxBBOffset : 0;
  r.maxBadPerPlane = perPlane;
  WriteReport(Format("Get Max Bad block number per Plane = %d", perPlane), true);
  r.maxBadAll = m_nBlocksPerCE * maxPercent / 100;
  WriteReport(Format("Max All Bad Block = %d, EarlyBad_Spec = %d", r.maxBadAll, r.earlyBadLimit),
              true);
  if (r.maxBadAll < r.earlyBadLimit) {
    r.maxBadAll = r.earlyBadLimit;
    WriteReport(Format("Max All Bad Block = EarlyBad_Spec = %d", r.maxBadAll), true);
  }
  if (r.blockInfoOut) {
    std::memcpy(r.blockInfoOut->bytes, "RDT", 3);
    r.blockInfoOut->SetU32(BlockInfoRecord::kMaxBadPerPlaneOffset, r.maxBadPerPlane);
    r.blockInfoOut->SetU32(BlockInfoRecord::kMaxBadAllOffset, r.maxBadAll);
  }
  WriteReport("Read RDT Log:", true);
  WriteReport(Format("[start]Total CE Number = %d, Die per CE = %d", m_nCECount, m_nDiePerCE),
              true);
  r.apVersion = Format("%d.%02x %s", 2, 10, "");
}
