// The station file: an INI description of the simulated station.
//
// [Station]
//   Slots=4                  number of slots (1 to 48)
//   Tester=1                 1: each slot is a port of a tester bridge; 0: drives on host ports
//   FirstPhysicalDrive=1     PhysicalDrive number of slot 1; the others follow
//   TesterKind=4             USB page byte 484 (1 2.5" 5 V, 2 1.8" 3.3 V, 3 V2.5, 4 SATA III)
//   TesterVoltage=1          USB page byte 486 (0 old firmware, 1 5 V, 2 3.3 V)
//   TesterVendor=ZnMark      bridge vendor text of the USB page ("ZnMark" or "KESTRO")
//   TesterProduct=SATA3-TESTER   INQUIRY product ("SATA3-TESTER" or "SATA TESTER-S")
//   TesterFirmware=0x0105    tester firmware version
//   CurrentOffset=0          raw current offset recorded in the USB page; 0 records none
//   AccessKey=5A A5 37 74 A0 8A   the drives' access key: count, LBA low, mid, high, device,
//   command Trace=path               append one hex line per command block to this file
// [SlotN]  (N from 1; a missing section is an empty slot)
//   Drive=1                  the slot holds a drive
//   PhysicalDrive=n          PhysicalDrive number of this slot
//   Serial=, Model=, BootModel=     identify texts (default serial "SIM" + slot, model "ZN7408 SATA
//   SSD") Firmware=SBF10100, RdtFirmware=RDT10100, BootCode=SBR10100, MCode=SBB10100   revisions
//   FirmwareState=MPFW       MPFW (firmware from flash), RDTFW, BOOT or MPCODE
//   CE=4, Dies=2, Planes=2, BlocksPerPlane=1024, PagesPerBlock=256, PageSize=16384
//   Cell=TLC                 SLC, MLC or TLC
//   Channels=2               flash channels (1 or 2): system-information byte 2; unset, the byte
//                            holds the cell type
//   FlashID=98 3C 98 B3 76 72 08     ID bytes of every chip enable
//   BadBlocks=n | ce:block,ce:block,...   early bad blocks: n per plane, or a list
//   DRAM=512                 DRAM size in MB (a power of two)
//   Sectors=n | CapacityGB=n user capacity (default: from the flash size)
//   GoodMark=0x01            info block 0 as stations left it: maker mark, RDT record copy, mark
//   DashVersion=01, CurrentmA=150, InitErrorID=0, InitErrorInfo=0, SecurityFrozen=0, DevSleep=1
//   Faults: OpenFail=1, VanishAfter=n, GeneralFailures=n, Timeouts=n, KeyRefused=1, BusyPolls=n,
//     PowerShort=5V|3V3|both, FailCommand=cmd[:sub][*count],..., CorruptCommand=same form
//     (hexadecimal, e.g. FailCommand=21:13,EC*2)
//   CardStates=50 | 50,71 | 50   card states after each power-on (sim/card_states.h)
//   CEFlashID<n>=bytes | none    chip enable n (0-63) answers another ID, or is not fitted
//   PramCrcFail=n            the CRC check of program-RAM section n (0-6) fails
//   Volumes=E,F              drive letters of the volumes mounted from the drive (partitions in
//                            this order); each letter belongs to one slot of the station
//   CdromVolumes=G           letters of CD-ROM volumes on the same device number as the drive
//   ProgramSeconds=1         busy after the flash program command (0x41)
//   ProgramEndless=1         fault: the flash program command never ends
//   VerifyCorruptChunk=c     fault: body chunk c of the flash code reads back with a byte changed
//   EraseSeconds=5           busy after the erase-all command (0x26)
//   EraseResult=00           result byte (hex) in LBA low of the card state when the erase ends
//   EraseEndState=50         card state (hex) when the erase ends: 50, or 51, 00, FF
#pragma once
#include <string>

#include "sim/station_config.h"

namespace sim {

// Parses station-file text. False with *error set when a value is unusable.
bool ParseStationText(const std::string& text, StationConfig* out, std::string* error);
// Reads and parses a station file.
bool LoadStationFile(const std::string& path, StationConfig* out, std::string* error);

// The firmware state named by a station-file value (MPFW, RDTFW, BOOT, MPCODE).
FirmwareState ParseFirmwareState(const std::string& text, bool* ok);

}  // namespace sim
