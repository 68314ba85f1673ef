// The vendor commands of a simulated slot's command trace, decoded from its ATA PASS-THROUGH(12)
// lines ("slot01 SCSI OUT n A1 proto flags features count low mid high device command ...").
#pragma once
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

struct TracedCommand {
  bool out = false;  // data-out (or non-data) as the trace says
  uint8_t features = 0;
  uint8_t count = 0;
  uint8_t low = 0;
  uint8_t mid = 0;
  uint8_t high = 0;
  uint8_t command = 0;
};

// Every ATA PASS-THROUGH(12) of the trace, in order.
inline std::vector<TracedCommand> TracedCommands(const std::vector<std::string>& lines) {
  std::vector<TracedCommand> out;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    std::vector<std::string> f;
    for (std::string w; in >> w;) f.push_back(w);
    if (f.size() < 14 || f[4] != "A1") continue;
    auto hex = [&](size_t i) { return static_cast<uint8_t>(std::stoi(f[i], nullptr, 16)); };
    TracedCommand c;
    c.out = f[2] != "IN";
    c.features = hex(7);
    c.count = hex(8);
    c.low = hex(9);
    c.mid = hex(10);
    c.high = hex(11);
    c.command = hex(13);
    out.push_back(c);
  }
  return out;
}

// Vendor writes (0x31) or reads (0x21) of one sub-code.
inline std::vector<TracedCommand> VendorCommands(const std::vector<TracedCommand>& all,
                                                 uint8_t command, uint8_t subCode) {
  std::vector<TracedCommand> out;
  for (const TracedCommand& c : all) {
    if (c.command == command && c.features == subCode) out.push_back(c);
  }
  return out;
}

}  // namespace testsupport
