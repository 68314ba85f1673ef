#include "tests/vm/sata_cmd_checks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "device/root_device.h"
#include "device/route_state.h"
#include "device/sata_cmd.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "platform/sgio_device.h"
#include "tests/vm/peer_checks.h"
#include "tests/vm/recording_backend.h"

namespace vmtest {
namespace {

constexpr uint32_t kPort = 1;
constexpr uint32_t kSector = 512;
// Above 2^28: only 48-bit commands reach it.
constexpr uint64_t kLbaAbove28 = (1ull << 28) + 0x2A5;
constexpr uint64_t kLbaAbove28Ata = (1ull << 28) + 0x777;
// Above 2^32: the 16 high bits of the address are in use (when the disk is that large).
constexpr uint64_t kLbaAbove32 = (1ull << 32) + 0x155;
// LBA 27:24 non-zero: the nibble travels in the device byte of 28-bit commands.
constexpr uint32_t kLba28 = 0x01234567;
// A refusal must come back at once: a retry storm (ten tries 50 ms apart) takes longer.
constexpr uint32_t kRefusalMaxMs = 1000;

// Sector contents that name their own address, so data at a wrong LBA shows.
std::vector<uint8_t> Pattern(uint64_t lba, uint32_t sectors, uint8_t tag) {
  std::vector<uint8_t> data(sectors * kSector);
  for (uint32_t s = 0; s < sectors; ++s) {
    uint32_t x = static_cast<uint32_t>((lba + s) * 2654435761u) ^ (tag * 0x01010101u);
    for (uint32_t i = 0; i < kSector; i += 4) {
      x = x * 1664525u + 1013904223u;
      std::memcpy(&data[s * kSector + i], &x, 4);
    }
  }
  return data;
}

// "equal" or "first difference at byte N: got .. expected ..".
std::string Compare(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
  for (size_t i = 0; i < want.size() && i < got.size(); ++i) {
    if (got[i] != want[i]) {
      return Format("first difference at byte %zu (sector %zu): got %s, expected %s", i,
                    i / kSector, Hex(&got[i], std::min<size_t>(8, got.size() - i)).c_str(),
                    Hex(&want[i], std::min<size_t>(8, want.size() - i)).c_str());
    }
  }
  return got.size() == want.size() ? "equal" : "sizes differ";
}

class SataChecks {
 public:
  SataChecks(const char* path, CheckLog& log)
      : m_path(path),
        m_log(log),
        m_recorder(
            std::make_shared<RecordingBackend>(path, std::make_shared<platform::SgioBackend>())) {
    platform::RegisterDeviceBackend(m_recorder);
    std::lock_guard<std::recursive_mutex> lock(g_RootDeviceLock);
    rootdevice::Clear(&g_RootDevice);
    rootdevice::SetEntry(&g_RootDevice, kPort - 1, "ZNVMDISK", path);
    rootdevice::SetCount(&g_RootDevice, 1);
  }
  ~SataChecks() { platform::UnregisterDeviceBackend(m_recorder.get()); }

  void RunScsiRoute();
  void RunAtaRoute();

 private:
  // Starts one command: forgets the requests recorded so far.
  void Begin() { m_recorder->Clear(); }
  // Reports a check; a failure carries the command block, the last error and every request the
  // command sent with its CDB and sense.
  bool Report(bool ok, const std::string& name, const std::string& detail) {
    BYTE block[16];
    uint32_t error = 0;
    m_cmd.GetLastBlock(block, &error);
    std::string text = detail;
    if (ok) {
      text += Format(" [%zu request(s)", m_recorder->Requests().size());
      if (!m_recorder->Requests().empty()) {
        const RecordedRequest& r = m_recorder->Requests()[0];
        if (r.ata) {
          text += ", ATA task file " + Hex(r.ataSent.current.reg, 7);
        } else {
          text += ", cdb " + Hex(r.scsi.cdb, r.scsi.cdbLength <= 16 ? r.scsi.cdbLength : 16);
        }
      }
      text += "]";
    } else {
      text += Format("\n    command block %s, last error %u; %s", Hex(block, 16).c_str(), error,
                     m_recorder->Describe().c_str());
    }
    return m_log.Expect(ok, name, text);
  }
  size_t RequestCount() const { return m_recorder->Requests().size(); }
  // For a failing 48-bit transfer: the device byte the last request carried (before the back
  // end), and what a clear LBA bit (0x40) means to a disk that honours it.
  std::string DeviceByteNote() const;
  // The last request's sense (SCSI route).
  SenseFields LastSense() const {
    if (m_recorder->Requests().empty() || m_recorder->Requests().back().ata) return {};
    const auto& q = m_recorder->Requests().back().scsi;
    return ParseSense(q.sense, q.senseLength <= sizeof(q.sense) ? q.senseLength : 0);
  }

  bool Identify(const std::string& name, uint64_t* capacity);
  void DmaExtRoundTrip(const std::string& name, uint64_t lba, uint8_t tag);
  void DmaExtReadsKernelData(const std::string& name, uint64_t lba, uint8_t tag);
  void ReadSectorsReadsKernelData();
  void NonData(const std::string& name, bool (CSataCmd::*op)(), bool ataRoute, bool exact = false);
  void VendorRefused(const std::string& name, bool ataRoute);
  void SmartReturnStatus(const std::string& name, bool ataRoute);

  const char* m_path;
  CheckLog& m_log;
  std::shared_ptr<RecordingBackend> m_recorder;
  CSataCmd m_cmd{kPort};
  uint64_t m_capacity = 0;
};

std::string SataChecks::DeviceByteNote() const {
  if (m_recorder->Requests().empty()) return "";
  const RecordedRequest& r = m_recorder->Requests().back();
  uint8_t device = 0;
  if (r.ata) {
    device = r.ataSent.current.reg[5];
  } else if (r.scsi.cdb[0] == 0x85) {
    device = r.scsi.cdb[13];
  } else {
    return "";
  }
  if (device & 0x40) return "";
  return Format(
      "\n    note: the request carried device byte 0x%02X, LBA bit (0x40) clear; if it reached "
      "the disk so, a disk that honours the bit takes the address as cylinder/head/sector",
      device);
}

bool SataChecks::Identify(const std::string& name, uint64_t* capacity) {
  BYTE id[kSector] = {};
  Begin();
  const bool ok = m_cmd.IdentifyDevice(id);
  const std::string model = IdentifyModel(id);
  *capacity = IdentifyCapacity(id);
  return Report(ok && model == kDiskModel, name,
                Format("result %d, model '%s' (expected '%s'), %llu sectors", ok, model.c_str(),
                       kDiskModel, static_cast<unsigned long long>(*capacity)));
}

// WriteDmaExt2 then ReadDmaExt2 at lba, and the kernel's own READ(16) finds the data there.
void SataChecks::DmaExtRoundTrip(const std::string& name, uint64_t lba, uint8_t tag) {
  constexpr uint32_t kCount = 16;
  const uint32_t low = static_cast<uint32_t>(lba);
  const uint16_t high = static_cast<uint16_t>(lba >> 32);
  std::vector<uint8_t> want = Pattern(lba, kCount, tag);
  std::vector<uint8_t> got(want.size(), 0);
  Begin();
  const int written = m_cmd.WriteDmaExt2(want.data(), kCount, low, high);
  const std::string writeRequest = m_recorder->Describe();
  const std::string writeNote = DeviceByteNote();
  if (!Report(written == 1, name + ".Write",
              Format("WriteDmaExt2 %u sectors at LBA 0x%llX: result %d", kCount,
                     static_cast<unsigned long long>(lba), written))) {
    return;
  }
  Begin();
  const bool read = m_cmd.ReadDmaExt2(got.data(), kCount, low, high);
  const std::string same = Compare(got, want);
  Report(read && same == "equal", name + ".ReadBack",
         Format("ReadDmaExt2 %u sectors at LBA 0x%llX: result %d, data %s", kCount,
                static_cast<unsigned long long>(lba), read, same.c_str()));

  // Where the data landed, as the kernel's own translation of READ(16) sees it: a round trip
  // alone would pass even when both commands address the same wrong sector.
  std::fill(got.begin(), got.end(), 0);
  std::string why;
  const bool kernel = ReadThroughKernel(m_path, lba, kCount, got.data(), &why);
  const std::string placed = Compare(got, want);
  const bool atLba = kernel && placed == "equal";
  const std::string write = atLba ? "" : "\n    the write: " + writeRequest + writeNote;
  m_log.Expect(atLba, name + ".AtItsLba",
               Format("READ(16) at LBA 0x%llX: data %s; %s%s", static_cast<unsigned long long>(lba),
                      placed.c_str(), why.c_str(), write.c_str()));
}

// The kernel writes with WRITE(16); ReadDmaExt2 reads the same data at the same LBA.
void SataChecks::DmaExtReadsKernelData(const std::string& name, uint64_t lba, uint8_t tag) {
  constexpr uint32_t kCount = 8;
  std::vector<uint8_t> want = Pattern(lba, kCount, tag);
  std::vector<uint8_t> got(want.size(), 0);
  std::string why;
  if (!WriteThroughKernel(m_path, lba, kCount, want.data(), &why)) {
    m_log.Fail(name, "WRITE(16) by the kernel failed: " + why);
    return;
  }
  Begin();
  const bool read = m_cmd.ReadDmaExt2(got.data(), kCount, static_cast<uint32_t>(lba),
                                      static_cast<uint16_t>(lba >> 32));
  const std::string same = Compare(got, want);
  const bool equal = read && same == "equal";
  Report(equal, name,
         Format("ReadDmaExt2 %u sectors at LBA 0x%llX written by WRITE(16): result %d, data %s%s",
                kCount, static_cast<unsigned long long>(lba), read, same.c_str(),
                equal ? "" : DeviceByteNote().c_str()));
}

void SataChecks::ReadSectorsReadsKernelData() {
  constexpr uint32_t kCount = 8;
  std::vector<uint8_t> want = Pattern(kLba28, kCount, 0x5E);
  std::vector<uint8_t> got(want.size(), 0);
  std::string why;
  if (!WriteThroughKernel(m_path, kLba28, kCount, want.data(), &why)) {
    m_log.Fail("sata.ReadSectors", "WRITE(16) by the kernel failed: " + why);
    return;
  }
  Begin();
  const bool read = m_cmd.ReadSectors(got.data(), kCount * kSector, kLba28);
  const std::string same = Compare(got, want);
  Report(read && same == "equal", "sata.ReadSectors",
         Format("ReadSectors %u bytes at LBA 0x%X written by WRITE(16): result %d, data %s",
                kCount * kSector, kLba28, read, same.c_str()));
}

// A non-data command succeeds; on the ATA route the returned status register shows the device
// ready without error: exactly 0x50 where exact is set (DRDY and DSC), else DRDY set and BSY, DF
// and ERR clear (this disk reports 0x40 after STANDBY IMMEDIATE).
void SataChecks::NonData(const std::string& name, bool (CSataCmd::*op)(), bool ataRoute,
                         bool exact) {
  Begin();
  const bool ok = (m_cmd.*op)();
  if (!ataRoute) {
    Report(ok, name, Format("result %d", ok));
    return;
  }
  const BYTE* tf = m_cmd.CurrentTaskFile();
  const bool sentAta = RequestCount() == 1 && m_recorder->Requests()[0].ata;
  const bool ready = exact ? tf[6] == 0x50 : (tf[6] & 0xE1) == 0x40;
  Report(
      ok && sentAta && ready, name,
      Format("result %d, on the ATA route %d, returned registers %s (status 0x%02X, expected "
             "%s)",
             ok, sentAta, Hex(tf, 7).c_str(), tf[6], exact ? "0x50" : "DRDY without BSY/DF/ERR"));
}

// A vendor command the disk does not know: refused once, cleanly, with its sense decoded, and
// the disk still answers afterwards.
void SataChecks::VendorRefused(const std::string& name, bool ataRoute) {
  BYTE buffer[kSector] = {};
  Begin();
  const uint32_t start = platform::GetTickCount();
  const int result = m_cmd.GetSystemInfo(buffer, 1);
  const uint32_t ms = platform::GetTickCount() - start;
  std::string detail =
      Format("GetSystemInfo: result %d (expected 0), %zu request(s) (expected 1), %u ms", result,
             RequestCount(), ms);
  bool ok = result == 0 && RequestCount() == 1 && ms < kRefusalMaxMs;
  if (ok && !ataRoute) {
    // The sense the back end handed up: fixed or descriptor, aborted command, and the ATA
    // registers it carries.
    const auto& q = m_recorder->Requests()[0].scsi;
    const SenseFields s = LastSense();
    platform::AtaTaskFile current, previous;
    const bool regs = platform::sgio::DecodeAtaReturn(
        q.sense, q.senseLength <= sizeof(q.sense) ? q.senseLength : 0, &current, &previous);
    detail +=
        Format(", status 0x%02X, sense %s, ATA registers %s", q.scsiStatus,
               DescribeSense(q.sense, q.senseLength <= sizeof(q.sense) ? q.senseLength : 0).c_str(),
               regs ? Hex(current.reg, 7).c_str() : "none");
    if (!regs && !s.descriptor && q.senseLength >= 12) {
      // Where the registers sit in fixed sense: SAT puts error, status, device and count in the
      // INFORMATION field; some kernels put them in the COMMAND-SPECIFIC INFORMATION field.
      detail += Format(
          "\n    note: the back end decoded no ATA registers from fixed sense; INFORMATION (bytes "
          "3-6) %s, COMMAND-SPECIFIC INFORMATION (bytes 8-11) %s",
          Hex(q.sense + 3, 4).c_str(), Hex(q.sense + 8, 4).c_str());
    }
    ok = q.scsiStatus == 0x02 && s.valid && s.key == 0x0B && regs && (current.reg[6] & 0x01);
  } else if (ok) {
    // The ATA route reports the refusal by the returned status: error bit set.
    const BYTE* tf = m_cmd.CurrentTaskFile();
    detail += Format(", returned registers %s", Hex(tf, 7).c_str());
    ok = m_recorder->Requests()[0].ata && (tf[6] & 0x01) && (tf[0] & 0x04);
  }
  Report(ok, name, detail);

  BYTE id[kSector] = {};
  Begin();
  const bool again = m_cmd.IdentifyDevice(id);
  Report(again && IdentifyModel(id) == kDiskModel, name + ".DiskAnswersAfterwards",
         Format("IdentifyDevice: result %d, model '%s'", again, IdentifyModel(id).c_str()));
}

// SMART RETURN STATUS answers in LBA mid and high (this disk: 0x4F 0xC2, no threshold
// exceeded); on the SCSI route they come from the sense of the pass-through, asked for with
// CK_COND.
void SataChecks::SmartReturnStatus(const std::string& name, bool ataRoute) {
  Begin();
  const bool ok = m_cmd.SmartReturnStatus();
  const BYTE* tf = m_cmd.CurrentTaskFile();
  const bool sentAta = RequestCount() == 1 && m_recorder->Requests()[0].ata;
  std::string detail = Format("result %d, returned registers %s (LBA mid/high expected 4F C2)", ok,
                              Hex(tf, 7).c_str());
  if (!ataRoute && RequestCount() == 1) {
    const auto& q = m_recorder->Requests()[0].scsi;
    detail += Format(
        ", status 0x%02X, sense %s", q.scsiStatus,
        DescribeSense(q.sense, q.senseLength <= sizeof(q.sense) ? q.senseLength : 0).c_str());
  }
  Report(ok && sentAta == ataRoute && tf[3] == 0x4F && tf[4] == 0xC2, name, detail);
}

void SataChecks::RunScsiRoute() {
  gbU2AMode = 1;
  gbAtaPassThrough = 0;
  route::ClearPortAtaRoutes();
  if (!Identify("sata.IdentifyDevice", &m_capacity)) return;
  DmaExtRoundTrip("sata.DmaExt2AboveLba28", kLbaAbove28, 0x28);
  if (m_capacity > kLbaAbove32 + 16) {
    DmaExtRoundTrip("sata.DmaExt2AboveLba32", kLbaAbove32, 0x32);
  } else {
    std::printf("NOTE sata.DmaExt2AboveLba32: skipped, the disk holds %llu sectors\n",
                static_cast<unsigned long long>(m_capacity));
  }
  DmaExtReadsKernelData("sata.ReadDmaExt2ReadsKernelData", kLbaAbove28 + 0x100, 0x29);
  ReadSectorsReadsKernelData();
  NonData("sata.FlushCache", &CSataCmd::FlushCache, false);
  VendorRefused("sata.VendorCommandRefused", false);
  SmartReturnStatus("sata.SmartReturnStatusRegisters", false);
  NonData("sata.StandbyImmediate", &CSataCmd::StandbyImmediate, false);
}

void SataChecks::RunAtaRoute() {
  gbU2AMode = 1;
  gbAtaPassThrough = 1;
  route::ClearPortAtaRoutes();
  uint64_t capacity = 0;
  Begin();
  BYTE id[kSector] = {};
  const bool ok = m_cmd.IdentifyDevice(id);
  const unsigned entry = route::PortAtaRouteOf(kPort);
  const bool firstAta = RequestCount() >= 1 && m_recorder->Requests()[0].ata;
  capacity = IdentifyCapacity(id);
  if (!Report(
          ok && entry == 1 && firstAta && IdentifyModel(id) == kDiskModel, "ata.IdentifyDevice",
          Format("result %d, port route entry %u (expected 1), model '%s', %llu sectors", ok, entry,
                 IdentifyModel(id).c_str(), static_cast<unsigned long long>(capacity)))) {
    return;
  }
  NonData("ata.FlushCacheReturnsStatus50", &CSataCmd::FlushCache, true, true);
  DmaExtReadsKernelData("ata.ReadDmaExt2ReadsKernelData", kLbaAbove28Ata, 0x41);
  DmaExtRoundTrip("ata.DmaExt2AboveLba28", kLbaAbove28Ata + 0x100, 0x42);
  VendorRefused("ata.VendorCommandRefused", true);
  SmartReturnStatus("ata.SmartReturnStatusRegisters", true);
  NonData("ata.StandbyImmediateReturnsReady", &CSataCmd::StandbyImmediate, true);
}

}  // namespace

void RunSataCmdChecks(const char* path, CheckLog& log) {
  SataChecks checks(path, log);
  checks.RunScsiRoute();
  checks.RunAtaRoute();
}

}  // namespace vmtest
