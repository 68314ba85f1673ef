// A simulated station of one tester slot for the bring-up, card-scan and download steps: the
// slot's keys are given per test, a temporary station folder holds the settings files, the clock
// runs fast, and the command trace can be read back as (sub-code, sector count) pairs.
#pragma once
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/sim_slot_fixture.h"

namespace testsupport {

class BringUpStation : public SimSlotStation {
 public:
  explicit BringUpStation(const std::string& slotKeys, const std::string& stationKeys = "")
      : SimSlotStation(OneSlotStation(slotKeys, stationKeys)) {}

  // How often text stands in slot 1's report.
  size_t ReportCount(const std::string& text) const {
    std::string r = Report();
    size_t n = 0;
    for (size_t at = r.find(text); at != std::string::npos; at = r.find(text, at + 1)) ++n;
    return n;
  }
  void StartTrace() { m_sim.StartTrace(); }
  // Vendor writes of one sub-code since StartTrace, as their sector counts.
  std::vector<int> VendorWriteCounts(int subCode) const {
    std::vector<int> counts;
    for (const std::string& line : m_sim.TraceLines()) {
      std::istringstream in(line);
      std::vector<std::string> f;
      for (std::string w; in >> w;) f.push_back(w);
      // "slot01 SCSI OUT n A1 proto flags features count ..." (ATA PASS-THROUGH(12))
      if (f.size() > 8 && f[2] == "OUT" && f[4] == "A1" &&
          std::stoi(f[7], nullptr, 16) == subCode) {
        counts.push_back(std::stoi(f[8], nullptr, 16));
      }
    }
    return counts;
  }
};

}  // namespace testsupport
