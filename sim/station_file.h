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
//   ControllerId=0x0FFFFFFFFF   the 42-bit controller ID of the ID registers: Y bits 0-5, X 6-12,
//                            wafer 13-17, Lot ID 4 18-23, 3 24-29, 2 30-35, 1 36-41 (this one
//                            has Lot ID 1 zero, so the eFuse check fails). Default: from the
//                            serial, no field zero, so every default drive passes that check
//   Faults: OpenFail=1, VanishAfter=n, GeneralFailures=n, Timeouts=n, KeyRefused=1, BusyPolls=n,
//     PowerShort=5V|3V3|both, FailCommand=cmd[:sub][+pass][*count],..., CorruptCommand=same
//     form (hexadecimal, e.g. FailCommand=21:13,EC*2; 21:7F+3 answers the first three normally)
//   CardStates=50 | 50,71 | 50   card states after each power-on (sim/card_states.h)
//   CEFlashID<n>=bytes | none    chip enable n (0-63) answers another ID, or is not fitted
//   PramCrcFail=n            the CRC check of program-RAM section n (0-6) fails
//   Volumes=E,F              drive letters of the volumes mounted from the drive (partitions in
//                            this order); each letter belongs to one slot of the station
//   CdromVolumes=G           letters of CD-ROM volumes on the same device number as the drive
//   TesterFirmware=0x0308    the firmware version of this slot's bridge (default: the station's)
//   RdtSeconds=n             the drive ran its RDT firmware: n seconds of flash test; its logs
//                            hold what that run leaves (bad-block log from the flash's bad blocks)
//   RdtDramSeconds=n         seconds of its DRAM test (SDR log); 0: no SDR log
//   RdtResult=n              result code of its RDT info record (17 time-out, 18 bad blocks over)
//   RdtMarks=0x30            IDENTIFY byte 282 (bit 5 start, bit 4 end mark); default: the run's
//   RdtChannels=2            channels its bad-block log names: CE n on channel n mod 2 (1 to 4;
//                            default 1, every CE on channel 0)
//   BadBlocks=ce:die:plane*n[=status],...   n bad blocks in one plane of a die (status 0x80
//                            unless given), placed from the serial number; mixes with ce:block
//   BlockStatus=ce:block=status,...   exact status bytes of single blocks (e.g. 0:0x15=0x24)
//   RDTInfo=off:bytes;...    bytes of the RDT information record (hexadecimal, e.g.
//                            50:78 78 32 78;27:01); the table checksum unless 21-22 are given
//   NoRDTInfo=1              the drive holds no RDT information record
//   RdtFwDate=text           system-information bytes 0x160-0x168 (nine characters)
//   UniqueIDKind=A|B         flash kind with a unique-ID read (0xDE bit 2, 0xE1 bit 7)
//   SpareBlocks=n            SMART attribute 0xE8 (entry kind 0x0305) with n spare blocks per CE
//   PreFormatResult=0xFF     the pre-format result code (0xFF passes); a failing code reports
//   PreFormatFailCE=0,3      the failing CEs,
//   PreFormatFailAddr=0x00392C11,0xFFFFFFFF   fail addresses 0 and 1 (0xFFFFFFFF none),
//   PreFormatFieldSizes=2/1/11/8   and the bit counts of their CE, die, block and page fields
//   UnreadableLBA=n,..., UnwritableLBA=n,..., AlteredLBA=n,...   sectors whose reads fail, whose
//                            writes fail, whose reads come back altered
//   DramAltered=n,...        DRAM sectors (28-bit DMA while the MP code runs) that read altered
//   Temperature=40           raw values of the SMART temperature entries (0xC2), e.g. 30,45; none
//   SmartThreshold=1         SMART RETURN STATUS reports a threshold exceeded
//   ThermalSensorAt=0|1|2    the position where the thermal-sensor probe finds a sensor
//   SmartResetBusy=n|forever, SmartResetState=50   card state after a SMART reset: busy for n
//                            reads, then the state (hex)
//   EraseTime=n              IDENTIFY word 89; SecurityLocked=1, SecurityExpired=1 (word 128 bits
//                            2, 4); UnfreezeFails=1 (the vendor unfreeze leaves the drive frozen)
//   EraseBusy=n|forever, EraseState=50   card state after SECURITY ERASE UNIT, as above
//   ReadWindow=64-320, WriteWindow=48-336   delay-line windows of every position
//   SdllWindows=r|w<ch>[.<bank>[.<die>]][@<duty>]:<min>-<max>;...   overrides, later ones win;
//                            an edge "none" is not found (0xAAAA)
//   SdllDelays=192/192,192/192   current delays: channel 0 read/write, channel 1 read/write
//   SdllFail=<duty>.<bank>.<die>,...   delay-line scans refused ('*' for any)
//   PadSetupFail=<error ID>:<error info>   the pad set-up is refused and the system information
//                            then reports the error
//   InterfaceScan=0, ClockScan=0   system-information bytes 0xF4 and 0xF5
//   ProgramSeconds=1         busy after the flash program command (0x41)
//   ProgramEndless=1         fault: the flash program command never ends
//   VerifyCorruptChunk=c     fault: body chunk c of the flash code reads back with a byte changed
//   EraseSeconds=5           busy after the erase-all command (0x26)
//   EraseResult=00           result byte (hex) in LBA low of the card state when the erase ends
//   EraseEndState=50         card state (hex) when the erase ends: 50, or 51, 00, FF
//   SmartDebugTable=1        debug page 0 is the drive's attribute table (9-byte entries: ID,
//                            raw value u64) in place of the SMART READ DATA page
//   NoThirdBBT=1             the drive holds no 3rd bad-block table (reading it is refused)
//   FwVersion=8312           system-information bytes 348-351, the running firmware's version
//                            (default: the last four characters of the running code's revision)
//   SystemInfoE2=0x40        bits ORed into system-information byte 0xE2 (bit 6 B0KB flash)
//   (A drive whose RDT image is programmed into flash starts its own RDT run then: the logs
//   left before are gone, IDENTIFY byte 282 shows the start mark, and once RdtSeconds (60 when
//   unset) have passed on the program clock it holds what a drive with that RdtSeconds holds.)
//   SmartProtectMode=n       raw value of the protect-mode SMART attribute (0xAA, kind 0x0702)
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
