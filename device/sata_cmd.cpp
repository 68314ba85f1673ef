// CSataCmd: the object, the two transports, the SAT translation and the route patterns.
#include "device/sata_cmd.h"

#include <algorithm>
#include <cstring>

#include "device/root_device.h"
#include "device/route_state.h"
#include "device/sata_settings.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "platform/sgio_device.h"
#include "platform/win_error.h"

namespace {

constexpr int kOpenTries = 10;
constexpr uint32_t kOpenRetryMs = 5;
constexpr int kIoTries = 10;
constexpr uint32_t kGenFailureRetryMs = 50;

constexpr BYTE kForm28 = 0x71;
constexpr BYTE kForm48 = 0x48;
constexpr BYTE kNativeVendor = 0x50;

bool IsBlock(const BYTE* b, BYTE form) { return b[0] == 0x08 && b[1] == 0xF2 && b[2] == form; }

constexpr BYTE kCheckCondition = 0x20;  // CK_COND in byte 2 of an ATA PASS-THROUGH CDB

bool IsSatCdb(const BYTE* cdb) { return cdb[0] == 0xA1 || cdb[0] == 0x85; }

// The result of an ATA status, as the ATA route gives it.
int AtaStatusResult(BYTE status) { return status == 0x50 || status == 0x40 ? 0 : status; }

}  // namespace

CSataCmd::CSataCmd(uint32_t port) : m_port(port) {}

CSataCmd::~CSataCmd() = default;

std::unique_ptr<platform::DeviceHandle> CSataCmd::OpenDrive(uint32_t port) {
  // RootDevicePathOfPort is bounded: a port outside the list gives an empty path, which no back
  // end claims, so the open fails like a missing drive.
  std::string path = gbU2AMode ? RootDevicePathOfPort(port)
                               : Format("\\\\.\\PhysicalDrive%u", static_cast<unsigned>(port));
  for (int i = 0; i < kOpenTries; ++i) {
    if (!path.empty()) {
      auto handle = platform::OpenDevice(path);
      if (handle) return handle;
    } else {
      platform::SetLastError(platform::kErrorFileNotFound);
    }
    platform::Sleep(kOpenRetryMs);
  }
  return nullptr;
}

void CSataCmd::CloseDrive(std::unique_ptr<platform::DeviceHandle> handle) {
  if (!handle) return;
  uint32_t saved = platform::GetLastError();
  handle->DismountVolume();
  handle.reset();
  platform::SetLastError(saved);
}

int CSataCmd::BuildScsiPassThrough(platform::ScsiRequest* request, uint32_t cdbLength,
                                   const BYTE* cdb, int dataIn, uint32_t dataLength,
                                   uint32_t timeout) {
  if (cdbLength > 16) return -1;
  *request = platform::ScsiRequest();
  request->cdbLength = static_cast<uint8_t>(cdbLength);
  std::memcpy(request->cdb, cdb, cdbLength);
  request->senseInfoLength = 24;
  request->direction = static_cast<platform::DataDirection>(dataIn);
  request->dataLength = dataLength;
  request->timeoutSeconds = timeout;
  return 0;
}

int CSataCmd::ScsiPassThrough(uint32_t port, const BYTE* cdb, int dataIn, void* buffer,
                              uint32_t length, uint32_t timeout) {
  if (timeout == 0) timeout = satasettings::ReadScsiTimeOut();
  platform::DataDirection direction = length == 0 ? platform::DataDirection::kUnspecified
                                      : dataIn    ? platform::DataDirection::kIn
                                                  : platform::DataDirection::kOut;
  // With CK_COND the device answers CHECK CONDITION with its registers in the sense.
  const bool registers = IsSatCdb(cdb) && (cdb[2] & kCheckCondition) != 0;
  if (registers) {
    std::memset(m_currentTaskFile, 0, sizeof m_currentTaskFile);
    std::memset(m_previousTaskFile, 0, sizeof m_previousTaskFile);
  }
  for (int i = 0; i < kIoTries; ++i) {
    auto handle = OpenDrive(port);
    if (!handle) return kSataCmdOpenFailed;
    platform::ScsiRequest request;
    BuildScsiPassThrough(&request, 16, cdb, static_cast<int>(direction), length, timeout);
    request.data = length ? buffer : nullptr;
    bool ok = handle->ScsiPassThrough(request);
    // A failed I/O control that leaves no error behind is a general failure, never a success.
    uint32_t error = ok ? platform::kErrorSuccess : platform::GetLastError();
    if (!ok && error == platform::kErrorSuccess) error = platform::kErrorGenFailure;
    m_dwLastError = error;
    CloseDrive(std::move(handle));
    if (error == platform::kErrorSuccess && registers) {
      platform::AtaTaskFile current, previous;
      size_t senseLength = std::min<size_t>(request.senseLength, sizeof request.sense);
      if (platform::sgio::DecodeAtaReturn(request.sense, senseLength, &current, &previous)) {
        std::memcpy(m_currentTaskFile, current.reg, 7);
        std::memcpy(m_previousTaskFile, previous.reg, 7);
        return AtaStatusResult(m_currentTaskFile[6]);
      }
    }
    if (error == platform::kErrorSuccess) return request.scsiStatus;
    if (error != platform::kErrorGenFailure) return static_cast<int>(error);
    platform::Sleep(kGenFailureRetryMs);
  }
  return 1;
}

void CSataCmd::BuildAtaPassThrough(platform::AtaRequest* request, const BYTE* previous,
                                   const BYTE* current, uint16_t flags, uint32_t length,
                                   uint32_t timeout, bool /*direct*/, bool ext48) {
  *request = platform::AtaRequest();
  request->ataFlags = static_cast<uint16_t>(flags | platform::kAtaFlagsDrdyRequired);
  request->dataLength = length;
  request->timeoutSeconds = timeout;
  if (ext48) std::memcpy(request->previous.reg, previous, 8);
  std::memcpy(request->current.reg, current, 8);
}

int CSataCmd::AtaPassThrough(uint32_t port, const BYTE* block, int direction, void* buffer,
                             uint32_t length, bool direct, bool ext48, bool useDma,
                             uint32_t timeout) {
  // Task files in ATA order: features, count, LBA low, mid, high, device, command, reserved.
  BYTE current[8] = {};
  BYTE previous[8] = {};
  if (ext48) {
    current[1] = block[4];
    current[2] = block[6];
    current[3] = block[7];
    current[4] = block[8];
    current[6] = block[3];
    previous[1] = block[5];
    previous[2] = block[9];
    previous[3] = block[10];
    previous[4] = block[11];
    previous[6] = block[3];
  } else {
    std::memcpy(current, block + 3, 8);  // a translated ATA PASS-THROUGH(12) CDB
  }
  if (timeout == 0) timeout = satasettings::ReadScsiTimeOut();
  std::memset(m_currentTaskFile, 0, sizeof m_currentTaskFile);
  std::memset(m_previousTaskFile, 0, sizeof m_previousTaskFile);

  uint16_t flags = platform::kAtaFlagsDrdyRequired;
  if (direction == 1) flags = useDma ? 0x12 : platform::kAtaFlagsDataIn;
  if (direction == 2) flags = useDma ? 0x14 : platform::kAtaFlagsDataOut;
  if (ext48) flags |= platform::kAtaFlags48BitCommand;

  for (int i = 0; i < kIoTries; ++i) {
    auto handle = OpenDrive(port % 256);
    if (!handle) return kSataCmdOpenFailed;
    platform::AtaRequest request;
    BuildAtaPassThrough(&request, previous, current, flags, length, timeout, direct, ext48);
    request.data = length ? buffer : nullptr;
    bool ok = handle->AtaPassThrough(request);
    std::memcpy(m_currentTaskFile, request.current.reg, 7);
    if (ext48) std::memcpy(m_previousTaskFile, request.previous.reg, 7);
    uint32_t error = ok ? platform::kErrorSuccess : platform::GetLastError();
    if (!ok && error == platform::kErrorSuccess) error = platform::kErrorGenFailure;
    m_dwLastError = error;
    CloseDrive(std::move(handle));
    if (error == platform::kErrorSuccess) return AtaStatusResult(m_currentTaskFile[6]);
    if (error != platform::kErrorGenFailure) return static_cast<int>(error);
    platform::Sleep(kGenFailureRetryMs);
  }
  return 1;
}

void CSataCmd::TranslateToSat(BYTE* b) {
  if (IsBlock(b, kForm28)) {
    // ATA PASS-THROUGH(12):
    //   0 A1 | 1 protocol | 2 flags | 3 features | 4 count | 5-7 LBA | 8 device | 9 command
    BYTE protocol = b[3], command = b[4], features = b[5], count = b[6];
    BYTE lbaLow = b[7], lbaMid = b[8], lbaHigh = b[9], device = b[10], count2 = b[11];
    BYTE field = 0x00, flags = 0x00;
    switch (protocol) {
      case 0x01:
        field = 0x08, flags = 0x0E;
        break;
      case 0x03:
      case 0x09:
        field = 0x0A, flags = 0x06;
        break;
      case 0x88:
        field = 0x14, flags = 0x0E;
        break;
      case 0x89:
        field = 0x16, flags = 0x06;
        break;
      case 0x00:
        field = 0x06;
        if (count2 != 0) flags = 0x0E, count = count2;
        break;
      default:
        break;
    }
    std::memset(b, 0, 16);
    b[0] = 0xA1;
    b[1] = field;
    b[2] = flags;
    b[3] = features;
    b[4] = count;
    b[5] = lbaLow;
    b[6] = lbaMid;
    b[7] = lbaHigh;
    b[8] = device;
    b[9] = command;
    return;
  }
  bool native50 = b[0] == 0x08 && b[1] == 0xF2 && b[2] == kNativeVendor;
  bool ata48 = IsBlock(b, kForm48);
  if (!native50 && !ata48) return;
  if (route::PortAtaRouteOf(m_port) != 0) return;  // the ATA route reads the block as it is
  if (native50) {
    BYTE subCode = b[3], value = b[4];
    std::memset(b, 0, 16);
    b[0] = 0xA1;
    b[1] = 0x1E;
    b[2] = 0x2E;
    b[4] = 1;
    if (subCode != 0) {
      b[3] = value;
      b[9] = 0xEF;
    }
    return;
  }
  // ATA PASS-THROUGH(16):
  //   0 85 | 1 protocol | 2 flags | 3-4 features | 5 count 15:8 | 6 count 7:0 | 7 LBA 31:24 |
  //   8 LBA 7:0 | 9 LBA 39:32 | 10 LBA 15:8 | 11 LBA 47:40 | 12 LBA 23:16 | 13 device | 14 command
  BYTE command = b[3];
  BYTE c[16] = {};
  c[0] = 0x85;
  switch (command) {
    case 0x24:
      c[1] = 0x09, c[2] = 0x0E;
      break;
    case 0x34:
      c[1] = 0x0B, c[2] = 0x06;
      break;
    case 0x25:
      c[1] = 0x15, c[2] = 0x0E;
      break;
    case 0x35:
      c[1] = 0x17, c[2] = 0x06;
      break;
    case 0x00:
      c[1] = 0x07, c[2] = 0x00;
      break;
    default:
      break;
  }
  c[5] = b[5];
  c[6] = b[4];
  c[7] = b[9];
  c[8] = b[6];
  c[9] = b[10];
  c[10] = b[7];
  c[11] = b[11];
  c[12] = b[8];
  c[14] = command;
  std::memcpy(b, c, 16);
}

void CSataCmd::GetLastBlock(BYTE* out16, uint32_t* error) const {
  if (out16) std::memcpy(out16, m_block, 16);
  if (error) *error = m_dwLastError;
}

// ---- Block builders and route patterns ------------------------------------------------------

void CSataCmd::ClearBlock() { std::memset(m_block, 0, sizeof m_block); }

void CSataCmd::Block28(BYTE protocol, BYTE command, BYTE features, BYTE count, uint32_t lba,
                       BYTE device, BYTE count2) {
  ClearBlock();
  m_block[0] = 0x08;
  m_block[1] = 0xF2;
  m_block[2] = kForm28;
  m_block[3] = protocol;
  m_block[4] = command;
  m_block[5] = features;
  m_block[6] = count;
  m_block[7] = static_cast<BYTE>(lba);
  m_block[8] = static_cast<BYTE>(lba >> 8);
  m_block[9] = static_cast<BYTE>(lba >> 16);
  m_block[10] = device;
  m_block[11] = count2;
}

void CSataCmd::Block48(BYTE command, uint16_t count, uint32_t lbaLow, uint16_t lbaHigh) {
  ClearBlock();
  m_block[0] = 0x08;
  m_block[1] = 0xF2;
  m_block[2] = kForm48;
  m_block[3] = command;
  m_block[4] = static_cast<BYTE>(count);
  m_block[5] = static_cast<BYTE>(count >> 8);
  m_block[6] = static_cast<BYTE>(lbaLow);
  m_block[7] = static_cast<BYTE>(lbaLow >> 8);
  m_block[8] = static_cast<BYTE>(lbaLow >> 16);
  m_block[9] = static_cast<BYTE>(lbaLow >> 24);
  m_block[10] = static_cast<BYTE>(lbaHigh);
  m_block[11] = static_cast<BYTE>(lbaHigh >> 8);
}

int CSataCmd::SendScsi(bool translate, const Transfer& t) {
  if (translate) TranslateToSat(m_block);
  if (t.returnRegisters && IsSatCdb(m_block)) m_block[2] |= kCheckCondition;
  return ScsiPassThrough(m_port, m_block, t.direction == 1 ? 1 : 0, t.buffer, t.length,
                         t.scsiTimeout);
}

int CSataCmd::SendAta(const Transfer& t) {
  return AtaPassThrough(m_port, m_block, t.direction, t.buffer, t.length, true, t.ext48, t.useDma,
                        t.ataTimeout);
}

int CSataCmd::Issue(Pattern pattern, const Transfer& t) {
  switch (pattern) {
    case Pattern::kRN:
      return SendScsi(false, t);
    case Pattern::kRS:
      return SendScsi(gbU2AMode != 0, t);
    case Pattern::kAtaOnly:
      return SendAta(t);
    case Pattern::kR3:
    case Pattern::kR3s:
    case Pattern::kR3NoPortTest:
    case Pattern::kR3Untranslated:
      break;
  }
  if (!gbU2AMode) {
    // Physical-drive mode goes the way R3s goes there: reporting success for a command that was
    // never sent would hand back the caller's own buffer as the drive's answer.
    return SendScsi(pattern != Pattern::kR3Untranslated, t);
  }
  if (gbAtaPassThrough) {
    if (pattern == Pattern::kR3NoPortTest || route::PortAtaRouteOf(m_port) != 0) {
      // The ATA route reads 28-bit blocks in their translated layout and 48-bit and native
      // blocks as they are.
      if (IsBlock(m_block, kForm28)) TranslateToSat(m_block);
      return SendAta(t);
    }
  }
  return SendScsi(pattern != Pattern::kR3Untranslated, t);
}

void CSataCmd::Vendor(BYTE protocol, BYTE command, BYTE subCode, BYTE count, BYTE low, BYTE mid,
                      BYTE high) {
  Block28(protocol, command, subCode, count,
          uint32_t{low} | uint32_t{mid} << 8 | uint32_t{high} << 16, 0xA0, count);
}

int CSataCmd::VendorIo(Pattern pattern, int direction, BYTE* buffer, uint32_t length,
                       uint32_t timeout, bool useDma) {
  // Commands without a caller buffer move 512 zero bytes.
  BYTE zeros[512] = {};
  Transfer t;
  t.direction = direction;
  t.buffer = buffer;
  t.length = length;
  if (!buffer && length) {
    t.buffer = zeros;
    t.length = length < sizeof zeros ? length : sizeof zeros;
  }
  t.useDma = useDma;
  t.scsiTimeout = timeout;
  t.ataTimeout = timeout;
  return Issue(pattern, t);
}

void CSataCmd::Native(std::initializer_list<BYTE> bytes) {
  ClearBlock();
  m_block[0] = 0x08;
  m_block[1] = 0xF2;
  size_t i = 2;
  for (BYTE b : bytes) {
    if (i >= sizeof m_block) break;
    m_block[i++] = b;
  }
}
