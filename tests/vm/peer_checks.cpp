#include "tests/vm/peer_checks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/format.h"
#include "tests/vm/raw_sgio.h"

namespace vmtest {
namespace {

class Fd {
 public:
  explicit Fd(const char* path) : m_fd(open(path, O_RDWR)) {}
  ~Fd() {
    if (m_fd >= 0) close(m_fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return m_fd; }

 private:
  int m_fd;
};

std::string Detail(const uint8_t* cdb, uint8_t cdbLength, const RawResult& r) {
  return Format("cdb %s -> %s", Hex(cdb, cdbLength).c_str(), DescribeRaw(r).c_str());
}

}  // namespace

std::string IdentifyModel(const uint8_t* identify) {
  std::string model;
  for (int word = 27; word <= 46; ++word) {
    model += static_cast<char>(identify[word * 2 + 1]);
    model += static_cast<char>(identify[word * 2]);
  }
  while (!model.empty() && (model.back() == ' ' || model.back() == '\0')) model.pop_back();
  return model;
}

uint64_t IdentifyCapacity(const uint8_t* identify) {
  auto word = [identify](int w) {
    return static_cast<uint64_t>(identify[w * 2] | identify[w * 2 + 1] << 8);
  };
  if (word(83) & (1u << 10)) return word(100) | word(101) << 16 | word(102) << 32 | word(103) << 48;
  return word(60) | word(61) << 16;
}

bool RunPeerChecks(const char* path, CheckLog& log) {
  Fd fd(path);
  if (fd.Get() < 0) {
    log.Fail("peer.Open", Format("%s: %s", path, std::strerror(errno)));
    return false;
  }
  RawResult r;

  // The chain itself: the disk is behind the kernel's SAT layer.
  const uint8_t inquiry[6] = {0x12, 0, 0, 0, 36, 0};
  uint8_t inq[36] = {};
  bool ok = RawSgio(fd.Get(), inquiry, 6, RawDirection::kIn, inq, sizeof(inq), &r) &&
            r.status == 0 && std::memcmp(inq + 8, "ATA     ", 8) == 0;
  if (!log.Expect(ok, "peer.Inquiry",
                  Format("vendor '%.8s' product '%.16s'; %s", inq + 8, inq + 16,
                         Detail(inquiry, 6, r).c_str()))) {
    return false;
  }

  // IDENTIFY as ATA PASS-THROUGH(12), the CDB the command layer sends.
  const uint8_t identify12[12] = {0xA1, 0x08, 0x0E, 0x00, 0x01, 0, 0, 0, 0x00, 0xEC, 0, 0};
  uint8_t id[512] = {};
  ok = RawSgio(fd.Get(), identify12, 12, RawDirection::kIn, id, sizeof(id), &r) && r.status == 0;
  const std::string model = IdentifyModel(id);
  ok = ok && model == kDiskModel;
  log.Expect(ok, "peer.IdentifyPassThrough12",
             Format("model '%s', %llu sectors; %s", model.c_str(),
                    static_cast<unsigned long long>(IdentifyCapacity(id)),
                    Detail(identify12, 12, r).c_str()));

  // A non-data command with CK_COND: the returned registers come back as descriptor sense with
  // the ATA Status Return descriptor. The back end reads the status of the ATA route from it.
  const uint8_t flush12[12] = {0xA1, 0x06, 0x20, 0, 0, 0, 0, 0, 0xA0, 0xE7, 0, 0};
  ok = RawSgio(fd.Get(), flush12, 12, RawDirection::kNone, nullptr, 0, &r);
  const SenseFields s = ParseSense(r.sense, r.senseLength);
  ok = ok && r.status == 0x02 && s.descriptor && s.asc == 0x00 && s.ascq == 0x1D &&
       s.hasAtaReturn && s.ataStatus == 0x50;
  log.Expect(ok, "peer.NonDataCkCondReturnsDescriptorSense", Detail(flush12, 12, r));

  // The same with a PIO data-in command: what the kernel does with it is why the back end asks
  // for the registers only where the transfer allows it. Shown, not judged.
  const uint8_t identifyCk[12] = {0xA1, 0x08, 0x2E, 0x00, 0x01, 0, 0, 0, 0x00, 0xEC, 0, 0};
  RawSgio(fd.Get(), identifyCk, 12, RawDirection::kIn, id, sizeof(id), &r);
  std::printf("NOTE peer.PioInWithCkCond: %s\n", Detail(identifyCk, 12, r).c_str());

  // A vendor read this disk does not know: refused with sense, which the back end must pass on
  // as a clean failure.
  const uint8_t vendor12[12] = {0xA1, 0x08, 0x0E, 0x13, 0x01, 0, 0, 0, 0xA0, 0x21, 0, 0};
  uint8_t sector[512] = {};
  ok = RawSgio(fd.Get(), vendor12, 12, RawDirection::kIn, sector, sizeof(sector), &r);
  const SenseFields v = ParseSense(r.sense, r.senseLength);
  ok = ok && r.status == 0x02 && v.valid && v.key == 0x0B;
  log.Expect(ok, "peer.VendorReadAborted", Detail(vendor12, 12, r));
  return true;
}

namespace {

// READ(16) 88 / WRITE(16) 8A: 0 opcode | 1 0 | 2-9 lba 63:0 big-endian | 10-13 count 31:0
// big-endian | 14 0 | 15 0
bool KernelTransfer(const char* path, bool write, uint64_t lba, uint32_t count, uint8_t* data,
                    std::string* why) {
  Fd fd(path);
  if (fd.Get() < 0) {
    *why = Format("%s: %s", path, std::strerror(errno));
    return false;
  }
  uint8_t cdb[16] = {static_cast<uint8_t>(write ? 0x8A : 0x88)};
  for (int i = 0; i < 8; ++i) cdb[2 + i] = static_cast<uint8_t>(lba >> (56 - 8 * i));
  for (int i = 0; i < 4; ++i) cdb[10 + i] = static_cast<uint8_t>(count >> (24 - 8 * i));
  RawResult r;
  const bool ok = RawSgio(fd.Get(), cdb, 16, write ? RawDirection::kOut : RawDirection::kIn, data,
                          count * 512, &r) &&
                  r.status == 0;
  *why = Detail(cdb, 16, r);
  return ok;
}

}  // namespace

bool ReadThroughKernel(const char* path, uint64_t lba, uint32_t count, uint8_t* data,
                       std::string* why) {
  return KernelTransfer(path, false, lba, count, data, why);
}

bool WriteThroughKernel(const char* path, uint64_t lba, uint32_t count, const uint8_t* data,
                        std::string* why) {
  // SG_IO does not write through the pointer of a data-out transfer.
  return KernelTransfer(path, true, lba, count, const_cast<uint8_t*>(data), why);
}

}  // namespace vmtest
