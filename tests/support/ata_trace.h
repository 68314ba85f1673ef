// The ATA commands of a simulated station's trace (SimStation::TraceLines): ATA PASS-THROUGH(12)
// and (16) CDBs decoded into command, sector count and LBA, native tester blocks kept as bytes.
#pragma once
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

struct TracedCommand {
  uint8_t command = 0;  // ATA command; 0 for a native block
  uint16_t features = 0;
  uint32_t count = 0;
  uint64_t lba = 0;
  std::vector<uint8_t> cdb;
  bool operator==(const TracedCommand&) const = default;
};

inline std::vector<TracedCommand> DecodeTrace(const std::vector<std::string>& lines) {
  std::vector<TracedCommand> out;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    std::string slot, kind, direction, length;
    in >> slot >> kind >> direction >> length;
    if (kind != "SCSI") continue;
    TracedCommand t;
    std::string byte;
    while (in >> byte) t.cdb.push_back(static_cast<uint8_t>(std::stoul(byte, nullptr, 16)));
    const std::vector<uint8_t>& c = t.cdb;
    if (c.size() >= 10 && c[0] == 0xA1) {
      t.command = c[9];
      t.features = c[3];
      t.count = c[4];
      t.lba = c[5] | uint64_t{c[6]} << 8 | uint64_t{c[7]} << 16 | uint64_t{c[8] & 0x0Fu} << 24;
    } else if (c.size() >= 15 && c[0] == 0x85) {
      t.command = c[14];
      t.features = static_cast<uint16_t>(c[3] << 8 | c[4]);
      t.count = uint32_t{c[5]} << 8 | c[6];
      t.lba = c[8] | uint64_t{c[10]} << 8 | uint64_t{c[12]} << 16 | uint64_t{c[7]} << 24 |
              uint64_t{c[9]} << 32 | uint64_t{c[11]} << 40;
    }
    out.push_back(t);
  }
  return out;
}

// The commands of the trace with the given ATA command codes, in order.
inline std::vector<TracedCommand> OnlyCommands(const std::vector<TracedCommand>& all,
                                               std::initializer_list<uint8_t> commands) {
  std::vector<TracedCommand> out;
  for (const TracedCommand& t : all) {
    for (uint8_t c : commands) {
      if (t.command == c && !t.cdb.empty()) out.push_back(t);
    }
  }
  return out;
}

}  // namespace testsupport
