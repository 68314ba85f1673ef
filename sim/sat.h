// SCSI/ATA translation as the drive's SCSI side sees it: ATA PASS-THROUGH(12) and (16) CDBs
// decoded into an ATA command, and the sense data a translator returns.
//
// ATA PASS-THROUGH(12), opcode 0xA1        ATA PASS-THROUGH(16), opcode 0x85
//   1  multiple count 7:5, protocol 4:1      1  as (12), bit 0 EXTEND
//   2  OFF_LINE 7:6, CK_COND 5, T_TYPE 4,    2  as (12)
//      T_DIR 3, BYTE_BLOCK 2, T_LENGTH 1:0   3/4  features 15:8 / 7:0
//   3  features                              5/6  count 15:8 / 7:0
//   4  count                                 7/8  LBA 31:24 / 7:0
//   5  LBA 7:0                               9/10 LBA 39:32 / 15:8
//   6  LBA 15:8                              11/12 LBA 47:40 / 23:16
//   7  LBA 23:16                             13 device
//   8  device                                14 command
//   9  command
// Protocols: 3 non-data, 4 PIO in, 5 PIO out, 6 DMA, 10 UDMA in, 11 UDMA out,
// 15 return response information.
#pragma once
#include <cstdint>

#include "platform/device_io.h"
#include "sim/ata.h"

namespace sim {

constexpr uint8_t kOpAtaPassThrough12 = 0xA1;
constexpr uint8_t kOpAtaPassThrough16 = 0x85;
constexpr uint8_t kSatProtocolResponseInfo = 15;

struct PassThrough {
  AtaCommand command;
  uint8_t protocolField = 0;
  bool checkCondition = false;  // CK_COND
  uint32_t transferBytes = 0;   // what T_LENGTH / BYTE_BLOCK ask for
};

// SCSI sense keys and the translator's answers.
constexpr uint8_t kSenseRecoveredError = 0x01;
constexpr uint8_t kSenseNotReady = 0x02;
constexpr uint8_t kSenseIllegalRequest = 0x05;
constexpr uint8_t kSenseAbortedCommand = 0x0B;
constexpr uint8_t kScsiStatusGood = 0x00;
constexpr uint8_t kScsiStatusCheckCondition = 0x02;

// Decodes an ATA PASS-THROUGH CDB. False when a field is invalid (the caller answers
// ILLEGAL REQUEST, INVALID FIELD IN CDB).
bool DecodePassThrough(const platform::ScsiRequest& request, PassThrough* out);

// Completes the request with CHECK CONDITION and fixed-format sense.
void SetFixedSense(platform::ScsiRequest& request, uint8_t key, uint8_t asc, uint8_t ascq);
// Completes the request with the result of an ATA command: GOOD, or CHECK CONDITION with
// ABORTED COMMAND when the drive refused it; with CK_COND descriptor-format sense carrying
// the ATA Return descriptor (RECOVERED ERROR, ATA PASS-THROUGH INFORMATION AVAILABLE on success),
// otherwise the registers in the fixed-format information fields of a refusal.
void SetAtaResult(platform::ScsiRequest& request, const PassThrough& pt, const AtaRegisters& regs);
// The 14-byte ATA Return descriptor.
void BuildAtaReturnDescriptor(const AtaRegisters& regs, bool ext48, uint8_t out[14]);

}  // namespace sim
