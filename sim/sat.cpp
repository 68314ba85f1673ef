#include "sim/sat.h"

#include <algorithm>
#include <cstring>

namespace sim {

bool DecodePassThrough(const platform::ScsiRequest& request, PassThrough* out) {
  const uint8_t* c = request.cdb;
  PassThrough pt;
  AtaCommand& a = pt.command;
  bool sixteen = c[0] == kOpAtaPassThrough16;
  if (sixteen ? request.cdbLength < 16 : request.cdbLength < 12) return false;
  pt.protocolField = (c[1] >> 1) & 0x0F;
  pt.checkCondition = (c[2] & 0x20) != 0;
  uint8_t tDir = (c[2] >> 3) & 1;
  uint8_t byteBlock = (c[2] >> 2) & 1;
  uint8_t tLength = c[2] & 3;
  if (sixteen) {
    a.ext48 = (c[1] & 1) != 0;
    a.features = static_cast<uint16_t>(c[4] | (a.ext48 ? c[3] << 8 : 0));
    a.count = static_cast<uint16_t>(c[6] | (a.ext48 ? c[5] << 8 : 0));
    a.lba = uint64_t{c[8]} | uint64_t{c[10]} << 8 | uint64_t{c[12]} << 16;
    if (a.ext48) a.lba |= uint64_t{c[7]} << 24 | uint64_t{c[9]} << 32 | uint64_t{c[11]} << 40;
    a.device = c[13];
    a.command = c[14];
  } else {
    a.features = c[3];
    a.count = c[4];
    a.lba = uint64_t{c[5]} | uint64_t{c[6]} << 8 | uint64_t{c[7]} << 16;
    a.device = c[8];
    a.command = c[9];
  }
  switch (pt.protocolField) {
    case 3:
      a.protocol = AtaProtocol::kNonData;
      break;
    case 4:
      a.protocol = AtaProtocol::kPioIn;
      break;
    case 5:
      a.protocol = AtaProtocol::kPioOut;
      break;
    case 6:
      a.protocol = tDir ? AtaProtocol::kDmaIn : AtaProtocol::kDmaOut;
      break;
    case 10:
      a.protocol = AtaProtocol::kDmaIn;
      break;
    case 11:
      a.protocol = AtaProtocol::kDmaOut;
      break;
    case kSatProtocolResponseInfo:
      a.protocol = AtaProtocol::kNonData;
      break;
    default:
      return false;  // resets, diagnostics, FPDMA: not offered by this translator
  }
  if (a.protocol != AtaProtocol::kNonData) {
    bool in = a.protocol == AtaProtocol::kPioIn || a.protocol == AtaProtocol::kDmaIn;
    if (tLength == 0 || tLength == 3 || (in ? tDir != 1 : tDir != 0)) return false;
    // The transfer length field: count or features, in blocks of 512 or in bytes.
    uint32_t length = tLength == 2 ? a.count : a.features;
    if (length == 0 && tLength == 2) length = a.ext48 ? 65536 : 256;
    pt.transferBytes = byteBlock ? length * 512u : length;
    // The data must go the way the protocol says; a request without a buffer moves nothing.
    if (request.dataLength != 0 &&
        request.direction != (in ? platform::DataDirection::kIn : platform::DataDirection::kOut)) {
      return false;
    }
  }
  *out = pt;
  return true;
}

namespace {

void PutSense(platform::ScsiRequest& request, const uint8_t* sense, uint8_t length) {
  uint8_t room = std::min<uint8_t>(request.senseInfoLength, sizeof(request.sense));
  request.senseLength = std::min(room, length);
  std::memset(request.sense, 0, sizeof(request.sense));
  std::memcpy(request.sense, sense, request.senseLength);
}

}  // namespace

void SetFixedSense(platform::ScsiRequest& request, uint8_t key, uint8_t asc, uint8_t ascq) {
  uint8_t s[18] = {};
  s[0] = 0x70;
  s[2] = key;
  s[7] = 10;
  s[12] = asc;
  s[13] = ascq;
  request.scsiStatus = kScsiStatusCheckCondition;
  PutSense(request, s, sizeof(s));
}

void BuildAtaReturnDescriptor(const AtaRegisters& r, bool ext48, uint8_t d[14]) {
  std::memset(d, 0, 14);
  d[0] = 0x09;
  d[1] = 0x0C;
  d[2] = ext48 ? 1 : 0;
  d[3] = r.error;
  d[4] = static_cast<uint8_t>(r.count >> 8);
  d[5] = static_cast<uint8_t>(r.count);
  d[6] = static_cast<uint8_t>(r.lba >> 24);
  d[7] = static_cast<uint8_t>(r.lba);
  d[8] = static_cast<uint8_t>(r.lba >> 32);
  d[9] = static_cast<uint8_t>(r.lba >> 8);
  d[10] = static_cast<uint8_t>(r.lba >> 40);
  d[11] = static_cast<uint8_t>(r.lba >> 16);
  d[12] = r.device;
  d[13] = r.status;
}

void SetAtaResult(platform::ScsiRequest& request, const PassThrough& pt, const AtaRegisters& r) {
  bool failed = (r.status & 0x01) != 0;
  if (!failed && !pt.checkCondition) {
    request.scsiStatus = kScsiStatusGood;
    request.senseLength = 0;
    return;
  }
  request.scsiStatus = kScsiStatusCheckCondition;
  if (pt.checkCondition) {
    uint8_t s[22] = {};
    s[0] = 0x72;
    s[1] = failed ? kSenseAbortedCommand : kSenseRecoveredError;
    s[2] = 0x00;
    s[3] = failed ? 0x00 : 0x1D;  // ATA PASS-THROUGH INFORMATION AVAILABLE
    s[7] = 14;
    BuildAtaReturnDescriptor(r, pt.command.ext48, s + 8);
    PutSense(request, s, sizeof(s));
    return;
  }
  // Fixed format: ERROR, STATUS, DEVICE and COUNT in the information field, LBA 23:0 in the
  // command-specific field, EXTEND and the upper-bits flags in byte 8.
  uint8_t s[18] = {};
  s[0] = 0x70;
  s[2] = kSenseAbortedCommand;
  s[3] = r.error;
  s[4] = r.status;
  s[5] = r.device;
  s[6] = static_cast<uint8_t>(r.count);
  s[7] = 10;
  s[8] = static_cast<uint8_t>((pt.command.ext48 ? 0x80 : 0) | ((r.count >> 8) ? 0x40 : 0) |
                              ((r.lba >> 24) ? 0x20 : 0));
  s[9] = static_cast<uint8_t>(r.lba);
  s[10] = static_cast<uint8_t>(r.lba >> 8);
  s[11] = static_cast<uint8_t>(r.lba >> 16);
  PutSense(request, s, sizeof(s));
}

}  // namespace sim
