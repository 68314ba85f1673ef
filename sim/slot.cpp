#include "sim/slot.h"

#include <algorithm>
#include <cstring>

#include "platform/format.h"
#include "platform/win_error.h"
#include "sim/sat.h"

namespace sim {

namespace {

constexpr uint8_t kOpTestUnitReady = 0x00;
constexpr uint8_t kOpInquiry = 0x12;
constexpr uint8_t kOpReadCapacity10 = 0x25;
constexpr uint8_t kOpNative = 0x08;  // with 0xF2 in byte 1: the tester bridge's own blocks
constexpr uint8_t kNativeMark = 0xF2;
constexpr uint8_t kNativeAta28 = 0x71;
constexpr uint8_t kNativeAta48 = 0x48;

void AppendHex(std::string* line, const uint8_t* bytes, size_t n) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (size_t i = 0; i < n; ++i) {
    *line += ' ';
    *line += kDigits[bytes[i] >> 4];
    *line += kDigits[bytes[i] & 0xF];
  }
}

const char* DirectionText(platform::DataDirection d) {
  return d == platform::DataDirection::kIn    ? "IN"
         : d == platform::DataDirection::kOut ? "OUT"
                                              : "NONE";
}

bool IsDataIn(AtaProtocol p) { return p == AtaProtocol::kPioIn || p == AtaProtocol::kDmaIn; }
bool IsDataOut(AtaProtocol p) { return p == AtaProtocol::kPioOut || p == AtaProtocol::kDmaOut; }

void Corrupt(uint8_t* data, uint32_t bytes) {
  if (bytes == 0) return;
  data[0] ^= 0xFF;
  data[bytes / 2] ^= 0x5A;
  data[bytes - 1] ^= 0xA5;
}

}  // namespace

Slot::Slot(const StationConfig& station, const SlotConfig& config, Trace* trace)
    : m_station(&station),
      m_number(config.slot),
      m_physicalDrive(config.physicalDrive),
      m_devicePath(Format("\\\\?\\sim#slot%02u#disk", config.slot)),
      m_nodeName(Format("SIM-HUB-PORT%02u", config.slot)),
      m_name(Format("slot%02u", config.slot)),
      m_faults(config.faults),
      m_trace(trace) {
  if (station.tester) m_bridge = std::make_unique<Bridge>(station, m_faults, config.slot);
  if (config.hasDrive) {
    m_drive = std::make_unique<Controller>(config.drive);
    MountVolumes(config.drive);
  }
}

bool Slot::DrivePresent() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return Present();
}

bool Slot::SenseNotReady(platform::ScsiRequest& request) {
  if (!Present()) {
    SetFixedSense(request, kSenseNotReady, 0x3A, 0x00);
    return true;
  }
  if (!m_drive->IsPowered()) {
    SetFixedSense(request, kSenseNotReady, 0x04, 0x00);
    return true;
  }
  return false;
}

bool Slot::Open(bool byDevicePath, uint32_t* error) {
  std::lock_guard<std::mutex> lock(m_mutex);
  bool reachable = (byDevicePath || !m_bridge) ? Present() : true;
  if (!reachable || m_faults.openFails) {
    *error = platform::kErrorFileNotFound;
    return false;
  }
  return true;
}

// The one place where the faults of the I/O control itself are applied.
bool Slot::Begin(bool byDevicePath, uint32_t* error, bool* vanishedNow) {
  ++m_commands;
  bool needsDrive = byDevicePath || !m_bridge;
  if (needsDrive && !Present()) {
    *error = platform::kErrorDeviceNotConnected;
    return false;
  }
  if (m_faults.generalFailures > 0) {
    --m_faults.generalFailures;
    *error = platform::kErrorGenFailure;
    return false;
  }
  if (m_faults.timeouts > 0) {
    --m_faults.timeouts;
    *error = platform::kErrorSemTimeout;
    return false;
  }
  if (m_faults.vanishAfter >= 0 && Present()) {
    if (m_faults.vanishAfter == 0) {
      m_vanished = true;
      *vanishedNow = true;
      if (needsDrive) {
        *error = platform::kErrorDeviceNotConnected;
        return false;
      }
    } else {
      --m_faults.vanishAfter;
    }
  }
  return true;
}

AtaRegisters Slot::RunAta(const AtaCommand& cmd, uint8_t* data, uint32_t bytes) {
  Controller& drive = *m_drive;
  bool corrupt = false;
  for (auto it = m_faults.commands.begin(); it != m_faults.commands.end(); ++it) {
    if (it->command != cmd.command || (it->subCode >= 0 && it->subCode != (cmd.features & 0xFF))) {
      continue;
    }
    if (it->passFirst > 0) {
      --it->passFirst;
      break;
    }
    CommandFault::Kind kind = it->kind;
    if (it->remaining > 0 && --it->remaining == 0) m_faults.commands.erase(it);
    if (kind == CommandFault::Kind::kFail) {
      AtaRegisters r;
      r.error = kErrorAbort;
      r.status = kStatusError;
      return r;
    }
    corrupt = true;
    break;
  }
  AtaRegisters regs;
  if (cmd.command == drive.Config().accessKey[5] && m_faults.keyRefused) {
    // The key command goes through but the drive keeps its vendor commands closed.
    regs.device = cmd.device;
  } else {
    regs = drive.Execute(cmd, data, bytes);
  }
  if (corrupt && IsDataIn(cmd.protocol) && (regs.status & 1) == 0) Corrupt(data, bytes);
  m_lastRegisters = regs;
  return regs;
}

uint8_t* Slot::TransferArea(void* callerData, uint32_t callerLength, uint32_t need, bool out) {
  if (need == 0) return nullptr;
  if (callerData && callerLength >= need) return static_cast<uint8_t*>(callerData);
  m_scratch.assign(need, 0);
  if (out && callerData) std::memcpy(m_scratch.data(), callerData, std::min(need, callerLength));
  return m_scratch.data();
}

void Slot::FinishTransfer(void* callerData, uint32_t callerLength, uint32_t need, uint8_t* area) {
  if (area && callerData && area != callerData) {
    std::memcpy(callerData, area, std::min(need, callerLength));
  }
}

bool Slot::ScsiPassThrough(platform::ScsiRequest& request, bool byDevicePath, uint32_t* error) {
  bool vanishedNow = false;
  bool ok;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_trace && m_trace->Enabled()) TraceScsi(request);
    request.scsiStatus = kScsiStatusGood;
    request.senseLength = 0;
    request.dataTransferred = 0;
    ok = Begin(byDevicePath, error, &vanishedNow);
    if (ok) {
      const uint8_t* c = request.cdb;
      if (request.cdbLength == 0 || request.cdbLength > 16) {
        *error = platform::kErrorInvalidParameter;
        ok = false;
      } else if (c[0] == kOpAtaPassThrough12 || c[0] == kOpAtaPassThrough16) {
        SatCommand(request);
      } else if (c[0] == kOpNative && c[1] == kNativeMark && m_bridge) {
        if (c[2] == kNativeAta28 || c[2] == kNativeAta48) {
          NativeAta(request);
        } else {
          uint32_t moved = 0;
          bool in = request.direction == platform::DataDirection::kIn;
          if (!m_bridge->Native(c, in ? static_cast<uint8_t*>(request.data) : nullptr,
                                in ? request.dataLength : 0, Present() ? m_drive.get() : nullptr,
                                &moved)) {
            SetFixedSense(request, kSenseIllegalRequest, 0x24, 0x00);
          }
          request.dataTransferred = moved;
        }
      } else if (c[0] == kOpInquiry) {
        Inquiry(request);
      } else if (c[0] == kOpTestUnitReady) {
        SenseNotReady(request);
      } else if (c[0] == kOpReadCapacity10 && !Present()) {
        SetFixedSense(request, kSenseNotReady, 0x3A, 0x00);
      } else if (c[0] == kOpReadCapacity10) {
        uint8_t reply[8] = {};
        uint64_t last = m_drive->Sectors() - 1;
        uint32_t last32 = last > 0xFFFFFFFFULL ? 0xFFFFFFFFu : static_cast<uint32_t>(last);
        for (int i = 0; i < 4; ++i) reply[i] = static_cast<uint8_t>(last32 >> (24 - 8 * i));
        reply[6] = 0x02;  // 512-byte blocks
        uint32_t n = std::min<uint32_t>(8, request.dataLength);
        if (request.data && request.direction == platform::DataDirection::kIn) {
          std::memcpy(request.data, reply, n);
          request.dataTransferred = n;
        }
      } else {
        SetFixedSense(request, kSenseIllegalRequest, 0x20, 0x00);
      }
    }
  }
  if (vanishedNow) Notify(false);
  return ok;
}

void Slot::Inquiry(platform::ScsiRequest& request) {
  uint8_t reply[36];
  if (request.cdb[1] & 0x01) {  // vital product data pages are not offered
    SetFixedSense(request, kSenseIllegalRequest, 0x24, 0x00);
    return;
  }
  if (m_bridge) {
    m_bridge->BuildInquiry(reply);
  } else {
    // A drive on a host port: vendor "ATA", the model and the last four revision characters.
    std::memset(reply, ' ', sizeof(reply));
    reply[0] = 0x00;
    reply[1] = 0x00;
    reply[2] = 0x05;
    reply[3] = 0x02;
    reply[4] = 31;
    reply[5] = reply[6] = reply[7] = 0;
    std::memcpy(reply + 8, "ATA", 3);
    if (Present()) {
      uint8_t identify[512];
      m_drive->BuildIdentify(identify);
      for (int i = 0; i < 16; i += 2) {  // model words 27.. as plain text
        reply[16 + i] = identify[54 + i + 1];
        reply[16 + i + 1] = identify[54 + i];
      }
      for (int i = 0; i < 4; i += 2) {  // revision words 25-26
        reply[32 + i] = identify[50 + i + 1];
        reply[32 + i + 1] = identify[50 + i];
      }
    }
  }
  uint32_t allocation = request.cdb[4];
  uint32_t n = std::min<uint32_t>({36, allocation, request.dataLength});
  if (request.data && request.direction == platform::DataDirection::kIn) {
    std::memcpy(request.data, reply, n);
    request.dataTransferred = n;
  }
}

void Slot::SatCommand(platform::ScsiRequest& request) {
  PassThrough pt;
  if (!DecodePassThrough(request, &pt)) {
    SetFixedSense(request, kSenseIllegalRequest, 0x24, 0x00);
    return;
  }
  if (pt.protocolField == kSatProtocolResponseInfo) {
    if (m_bridge) {
      // The bridge's own commands in translated form: card detect, DEVSLP control.
      if (pt.command.command == 0xEF) m_bridge->DevSleepSignal(pt.command.features & 0xFF);
      uint8_t state[14];
      m_bridge->BuildCardState(Present() ? m_drive.get() : nullptr, state);
      if (m_bridge->CardStateUnanswered()) {
        SetFixedSense(request, kSenseAbortedCommand, 0x00, 0x00);
        return;
      }
      if (request.data && request.direction == platform::DataDirection::kIn) {
        uint32_t n = std::min<uint32_t>(14, request.dataLength);
        std::memcpy(request.data, state, n);
        request.dataTransferred = n;
      }
      return;
    }
    // A translator answers with the registers of the last command.
    PassThrough info = pt;
    info.checkCondition = true;
    SetAtaResult(request, info, m_lastRegisters);
    return;
  }
  if (SenseNotReady(request)) return;
  const AtaCommand& cmd = pt.command;
  bool out = IsDataOut(cmd.protocol);
  uint32_t need = (IsDataIn(cmd.protocol) || out) ? CommandSectors(cmd) * 512u : 0;
  uint8_t* area = TransferArea(request.data, request.dataLength, need, out);
  AtaRegisters regs = RunAta(cmd, area, need);
  if (need && (regs.status & 1) == 0) {
    if (!out) FinishTransfer(request.data, request.dataLength, need, area);
    request.dataTransferred = request.data ? std::min(need, request.dataLength) : 0;
  }
  SetAtaResult(request, pt, regs);
}

// Native ATA blocks the bridge sends to its drive as they are:
//   0x71: 3 protocol code (0 non-data, 1 PIO in, 3/9 PIO out, 0x88 DMA in, 0x89 DMA out),
//         4 command, 5 features, 6 count, 7..9 LBA 23:0, 10 device, 11 count for non-data
//   0x48: 3 command, 4/5 count 7:0 / 15:8, 6..11 LBA 7:0 .. 47:40; data as the request says
// A non-data command with a data-in buffer returns the task file: error, count, LBA low, mid,
// high, device, status.
void Slot::NativeAta(platform::ScsiRequest& request) {
  const uint8_t* c = request.cdb;
  AtaCommand cmd;
  PassThrough pt;
  if (c[2] == kNativeAta28) {
    switch (c[3]) {
      case 0x00:
        cmd.protocol = AtaProtocol::kNonData;
        break;
      case 0x01:
        cmd.protocol = AtaProtocol::kPioIn;
        break;
      case 0x03:
      case 0x09:
        cmd.protocol = AtaProtocol::kPioOut;
        break;
      case 0x88:
        cmd.protocol = AtaProtocol::kDmaIn;
        break;
      case 0x89:
        cmd.protocol = AtaProtocol::kDmaOut;
        break;
      default:
        SetFixedSense(request, kSenseIllegalRequest, 0x24, 0x00);
        return;
    }
    cmd.command = c[4];
    cmd.features = c[5];
    cmd.count = (cmd.protocol == AtaProtocol::kNonData && c[11] != 0) ? c[11] : c[6];
    cmd.lba = uint64_t{c[7]} | uint64_t{c[8]} << 8 | uint64_t{c[9]} << 16;
    cmd.device = c[10];
  } else {
    cmd.ext48 = true;
    cmd.command = c[3];
    cmd.count = static_cast<uint16_t>(c[4] | c[5] << 8);
    for (int i = 0; i < 6; ++i) cmd.lba |= uint64_t{c[6 + i]} << (8 * i);
    cmd.device = 0x40;
    cmd.protocol = request.dataLength == 0                              ? AtaProtocol::kNonData
                   : request.direction == platform::DataDirection::kIn  ? AtaProtocol::kPioIn
                   : request.direction == platform::DataDirection::kOut ? AtaProtocol::kPioOut
                                                                        : AtaProtocol::kNonData;
  }
  pt.command = cmd;
  if (SenseNotReady(request)) return;
  // The bridge follows the drive: a command that ends without a data phase is non-data.
  if (m_drive->MovesNoData(cmd.command)) cmd.protocol = AtaProtocol::kNonData;
  if (cmd.protocol == AtaProtocol::kNonData && c[2] == kNativeAta28)
    cmd.count = c[11] ? c[11] : c[6];
  pt.command = cmd;
  bool out = IsDataOut(cmd.protocol);
  uint32_t need = (IsDataIn(cmd.protocol) || out) ? CommandSectors(cmd) * 512u : 0;
  uint8_t* area = TransferArea(request.data, request.dataLength, need, out);
  AtaRegisters regs = RunAta(cmd, area, need);
  if ((regs.status & 1) == 0) {
    if (need) {
      if (!out) FinishTransfer(request.data, request.dataLength, need, area);
      request.dataTransferred = request.data ? std::min(need, request.dataLength) : 0;
    } else if (request.data && request.direction == platform::DataDirection::kIn) {
      uint8_t taskFile[16] = {regs.error,
                              static_cast<uint8_t>(regs.count),
                              static_cast<uint8_t>(regs.lba),
                              static_cast<uint8_t>(regs.lba >> 8),
                              static_cast<uint8_t>(regs.lba >> 16),
                              regs.device,
                              regs.status};
      uint32_t n = std::min<uint32_t>(16, request.dataLength);
      std::memcpy(request.data, taskFile, n);
      request.dataTransferred = n;
    }
  }
  SetAtaResult(request, pt, regs);
}

// ATA route. Task files in ATA order: features/error, count, LBA low, mid, high, device,
// command/status; the previous one holds the high bytes of a 48-bit command.
bool Slot::AtaPassThrough(platform::AtaRequest& request, bool byDevicePath, uint32_t* error) {
  bool vanishedNow = false;
  bool ok;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_trace && m_trace->Enabled()) TraceAta(request);
    ok = Begin(byDevicePath, error, &vanishedNow);
    if (ok && (!Present() || !m_drive->IsPowered())) {
      *error = platform::kErrorIoDevice;
      ok = false;
    }
    if (ok) {
      const uint8_t* cur = request.current.reg;
      const uint8_t* prev = request.previous.reg;
      AtaCommand cmd;
      cmd.ext48 = (request.ataFlags & platform::kAtaFlags48BitCommand) != 0;
      cmd.features = cur[0];
      cmd.count = cur[1];
      cmd.lba = uint64_t{cur[2]} | uint64_t{cur[3]} << 8 | uint64_t{cur[4]} << 16;
      if (cmd.ext48) {
        cmd.features = static_cast<uint16_t>(cmd.features | prev[0] << 8);
        cmd.count = static_cast<uint16_t>(cmd.count | prev[1] << 8);
        cmd.lba |= uint64_t{prev[2]} << 24 | uint64_t{prev[3]} << 32 | uint64_t{prev[4]} << 40;
      }
      cmd.device = cur[5];
      cmd.command = cur[6];
      bool dma = (request.ataFlags & platform::kAtaFlagsUseDma) != 0;
      if (request.ataFlags & platform::kAtaFlagsDataIn) {
        cmd.protocol = dma ? AtaProtocol::kDmaIn : AtaProtocol::kPioIn;
      } else if (request.ataFlags & platform::kAtaFlagsDataOut) {
        cmd.protocol = dma ? AtaProtocol::kDmaOut : AtaProtocol::kPioOut;
      }
      bool out = IsDataOut(cmd.protocol);
      uint32_t need = (IsDataIn(cmd.protocol) || out) ? CommandSectors(cmd) * 512u : 0;
      uint8_t* area = TransferArea(request.data, request.dataLength, need, out);
      AtaRegisters regs = RunAta(cmd, area, need);
      if (need && !out && (regs.status & 1) == 0) {
        FinishTransfer(request.data, request.dataLength, need, area);
      }
      uint8_t* c = request.current.reg;
      c[0] = regs.error;
      c[1] = static_cast<uint8_t>(regs.count);
      c[2] = static_cast<uint8_t>(regs.lba);
      c[3] = static_cast<uint8_t>(regs.lba >> 8);
      c[4] = static_cast<uint8_t>(regs.lba >> 16);
      c[5] = regs.device;
      c[6] = regs.status;
      c[7] = 0;
      if (cmd.ext48) {
        uint8_t* p = request.previous.reg;
        p[0] = 0;
        p[1] = static_cast<uint8_t>(regs.count >> 8);
        p[2] = static_cast<uint8_t>(regs.lba >> 24);
        p[3] = static_cast<uint8_t>(regs.lba >> 32);
        p[4] = static_cast<uint8_t>(regs.lba >> 40);
        p[5] = regs.device;
        p[6] = regs.status;
        p[7] = 0;
      }
    }
  }
  if (vanishedNow) Notify(false);
  return ok;
}

bool Slot::DeleteDriveLayout(bool byDevicePath, uint32_t* error) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if ((byDevicePath || !m_bridge) && !Present()) {
    *error = platform::kErrorDeviceNotConnected;
    return false;
  }
  if (!Present() || !m_drive->IsPowered()) {
    *error = platform::kErrorNotReady;
    return false;
  }
  // The MBR and a GPT header with its entries at the start, the backup GPT at the end.
  uint64_t sectors = m_drive->Sectors();
  m_drive->GetMedia().Trim(0, 34);
  if (sectors > 34) m_drive->GetMedia().Trim(sectors - 33, 33);
  return true;
}

bool Slot::GetGeometry(platform::DiskGeometry* out, bool byDevicePath, uint32_t* error) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if ((byDevicePath || !m_bridge) && !Present()) {
    *error = platform::kErrorDeviceNotConnected;
    return false;
  }
  if (!Present()) {
    *error = platform::kErrorNotReady;
    return false;
  }
  uint64_t sectors = m_drive->Sectors();
  out->tracksPerCylinder = 255;
  out->sectorsPerTrack = 63;
  out->bytesPerSector = 512;
  out->cylinders = static_cast<int64_t>(sectors / (255 * 63));
  out->diskSize = sectors * 512;
  return true;
}

FaultConfig Slot::Faults() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_faults;
}

void Slot::SetFaults(const FaultConfig& faults) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_faults = faults;
}

uint64_t Slot::CommandCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_commands;
}

void Slot::InsertDrive(const DriveConfig& drive) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_drive = std::make_unique<Controller>(drive);
    m_vanished = false;
    m_faults.vanishAfter = -1;
    MountVolumes(drive);
  }
  Notify(true);
}

void Slot::RemoveDrive() {
  bool had;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    had = Present();
    m_drive.reset();
    m_vanished = false;
    m_volumes.clear();
    ++m_driveGeneration;
  }
  if (had) Notify(false);
}

void Slot::SetPresenceListener(PresenceListener listener) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_listener = std::move(listener);
}

void Slot::Notify(bool arrived) {
  PresenceListener listener;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    listener = m_listener;
  }
  if (listener) listener(m_number, arrived);
}

void Slot::TraceScsi(const platform::ScsiRequest& request) {
  std::string line =
      Format("%s SCSI %s %u", m_name.c_str(), DirectionText(request.direction), request.dataLength);
  AppendHex(&line, request.cdb, std::min<size_t>(request.cdbLength, 16));
  m_trace->Write(line);
}

void Slot::TraceAta(const platform::AtaRequest& request) {
  const char* dir = (request.ataFlags & platform::kAtaFlagsDataIn)    ? "IN"
                    : (request.ataFlags & platform::kAtaFlagsDataOut) ? "OUT"
                                                                      : "NONE";
  std::string line = Format("%s ATA %s %u", m_name.c_str(), dir, request.dataLength);
  AppendHex(&line, request.previous.reg, 8);
  line += " |";
  AppendHex(&line, request.current.reg, 8);
  m_trace->Write(line);
}

}  // namespace sim
