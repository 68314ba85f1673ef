// What a station file describes: the station, its slots, and for each slot the drive it holds
// and the faults switched on. Defaults give a healthy drive (see station_file.h for the keys).
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim/card_states.h"

namespace sim {

// The code the controller runs.
enum class FirmwareState : uint8_t {
  kBoot,           // boot code (ROM), firmware revision "SBR..."
  kMCode,          // MP code loaded into RAM, "SBB..."
  kFlashFirmware,  // normal firmware from flash, "SBF..."
  kRdtFirmware,    // reliability-test firmware from flash, "RDT..." / "SBS..." / "RBS..."
};

enum class CellType : uint8_t { kSlc, kMlc, kTlc };

struct FlashConfig {
  uint32_t ces = 4;
  uint32_t diesPerCe = 2;
  uint32_t planes = 2;
  uint32_t blocksPerPlane = 1024;
  uint32_t pagesPerBlock = 256;
  uint32_t pageSize = 16384;  // bytes
  // Flash channels (1 or 2); 0 leaves system-information byte 2 as the cell type alone.
  uint32_t channels = 0;
  CellType cell = CellType::kTlc;
  std::array<uint8_t, 8> id = {0x98, 0x3C, 0x98, 0xB3, 0x76, 0x72, 0x08, 0x00};
  // Early bad blocks: a count per plane placed from the serial number, and an explicit list
  // of (CE, block within the CE).
  uint32_t badPerPlane = 0;
  std::vector<std::pair<uint32_t, uint32_t>> badBlocks;
  // Chip enables (0 to 63) answering another ID than `id`; all zero bytes: not fitted.
  std::map<uint32_t, std::array<uint8_t, 8>> ceIds;
  // Status bytes of the bad-block table (keys of sim/station_file_scan.cpp): bad blocks counted
  // per CE, die and plane, placed from the serial number with the given status, and exact
  // status bytes of single blocks, applied last.
  struct PlaneBadCount {
    uint32_t ce = 0;
    uint32_t die = 0;
    uint32_t plane = 0;
    uint32_t count = 0;
    uint8_t status = 0x80;
  };
  struct BlockStatus {
    uint32_t ce = 0;
    uint32_t block = 0;
    uint8_t status = 0;
  };
  std::vector<PlaneBadCount> planeBadCounts;
  std::vector<BlockStatus> blockStatus;
  // Bytes of the RDT information record the drive holds ((offset, bytes)); without an explicit
  // checksum (offsets 21-22) the record carries the checksum of the table.
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> rdtInfoBytes;
  bool noRdtInfo = false;
};

// A command fault: an ATA command (and vendor sub-code, -1 for any) that fails or returns
// corrupt data, for `remaining` commands (-1: for ever).
struct CommandFault {
  enum class Kind : uint8_t { kFail, kCorrupt };
  Kind kind = Kind::kFail;
  uint8_t command = 0;
  int subCode = -1;
  int remaining = -1;
  int passFirst = 0;  // matching commands answered normally before the fault starts
};

struct FaultConfig {
  bool openFails = false;        // opening the drive fails with error 2
  int64_t vanishAfter = -1;      // commands answered before the drive disappears; -1 never
  uint32_t generalFailures = 0;  // I/O controls that fail with error 31 before one succeeds
  uint32_t timeouts = 0;         // I/O controls that fail with error 121 (no answer)
  std::vector<CommandFault> commands;
  bool keyRefused = false;  // the key command completes but does not open the gate
  uint32_t busyPolls = 0;   // card-state reads answering busy (0x80) after each power-on
  uint8_t powerShort = 0;   // bit 0: 5 V rail shorted, bit 1: 3.3 V rail
  // Card states after each power-on (sim/card_states.h).
  CardStateScript cardStates;
};

struct DriveConfig {
  std::string serial;
  std::string model = "ZN7408 SATA SSD";
  std::string bootModel = "ZN007408";  // what the boot code reports as model number
  std::string firmware = "SBF10100";   // firmware revisions, 8 characters each
  std::string rdtFirmware = "RDT10100";
  std::string bootCode = "SBR10100";
  std::string mCode = "SBB10100";
  FirmwareState state = FirmwareState::kFlashFirmware;
  FlashConfig flash;
  uint32_t dramMb = 512;
  uint64_t sectors = 0;  // user capacity in sectors; 0: from the flash size
  std::string dashVersion = "01";
  // The 42-bit controller ID of the ID registers; -1: from the serial, with no field zero.
  int64_t controllerId = -1;
  int goodMark = -1;  // >= 0: info block 0 holds a station record with this good-card mark
  uint32_t currentMa = 150;
  uint16_t initErrorId = 0;
  uint32_t initErrorInfo = 0;
  bool securityFrozen = false;
  bool devSleepSupported = true;
  uint8_t sataGeneration = 3;
  std::array<uint8_t, 6> accessKey = {};  // count, LBA low, mid, high, device, command
  int pramCrcFailSection = -1;  // program-RAM section whose CRC check fails (0-6); -1 none
  // Drive letters of the volumes the system has mounted from this drive ("EF": E: and F:, in
  // partition order), and of CD-ROM volumes lying on the same device (e.g. a virtual CD).
  std::string volumes;
  std::string cdromVolumes;
  // ---- keys of sim/station_file_isp.cpp
  uint32_t programSeconds = 1;    // busy after the program command (0x41)
  bool programEndless = false;    // the program command never ends
  int verifyCorruptChunk = -1;    // body chunk that reads back with a byte changed; -1 none
  uint32_t eraseSeconds = 5;      // busy after the erase command (0x26)
  uint8_t eraseResult = 0;        // LBA low of the card state when the erase ends
  uint8_t eraseEndState = 0x50;   // card state when the erase ends: 50, or 51, 00, FF
  // System-information bytes 348-351: the running firmware's four-character version; empty:
  // the last four characters of the running code's revision.
  std::string fwVersion;
  // ---- end: keys of sim/station_file_isp.cpp
  // ---- keys of sim/station_file_preformat.cpp
  // The pre-format result the drive reports: 0xFF passes; any other code fails with the CEs,
  // fail addresses and address field sizes (bit counts of CE, die, block, page) below.
  uint8_t preFormatResult = 0xFF;
  uint16_t preFormatFailCEs = 0;
  std::array<uint32_t, 2> preFormatFailAddr = {0xFFFFFFFFu, 0xFFFFFFFFu};
  std::array<uint8_t, 4> preFormatFieldSizes = {2, 1, 11, 8};
  // ---- end: keys of sim/station_file_preformat.cpp
  // ---- keys of sim/station_file_scan.cpp
  // System-information bytes 0x160-0x168: the date of the RDT firmware (nine characters).
  std::string rdtFwDate;
  // Flash kind with a unique-ID read: 'A' (system information 0xDE bit 2), 'B' (0xE1 bit 7),
  // 0 none.
  char uniqueIdKind = 0;
  // Spare blocks per CE reported by the SMART attribute of entry kind 0x0305; -1: no such
  // attribute.
  int64_t spareBlocks = -1;
  // Debug page 0 holds the drive's own attribute table (9-byte entries) in place of the SMART
  // READ DATA page.
  bool smartDebugTable = false;
  // ---- end: keys of sim/station_file_scan.cpp
  // ---- keys of sim/station_file_media_test.cpp
  // Sectors whose reads fail, whose writes fail, whose reads come back altered.
  std::vector<uint64_t> unreadableLbas;
  std::vector<uint64_t> unwritableLbas;
  std::vector<uint64_t> alteredLbas;
  std::vector<uint64_t> dramAlteredSectors;  // DRAM sectors that read back altered
  // Raw values of the SMART temperature entries (ID 0xC2) in table order; empty: none.
  std::vector<uint16_t> temperatures = {40};
  bool smartThresholdExceeded = false;  // SMART RETURN STATUS answers 0xF4 / 0x2C
  // Position (0-2) of the thermal sensor the tester's probe (vendor write 0x52) finds; -1 none.
  int thermalSensorAt = -1;
  // Card-state reads that show busy after a SMART reset (-1: for ever), then this state.
  int64_t smartResetBusy = 0;
  uint8_t smartResetState = 0x50;
  // Security: IDENTIFY word 89, locked and attempt-counter-expired bits, an unfreeze that
  // leaves the drive frozen, card-state reads busy after ERASE UNIT (-1: for ever), then a state.
  uint16_t eraseTimeWord = 0;
  bool securityLocked = false;
  bool securityExpired = false;
  bool unfreezeFails = false;
  int64_t eraseBusy = 0;
  uint8_t eraseState = 0x50;
  // Delay-line scan: one window override (edges in delay steps, kMissingEdge when not found).
  struct SdllWindow {
    bool write = false;
    int channel = 0;
    int bank = -1;  // -1: every bank
    int die = -1;   // -1: every die
    int duty = -1;  // -1: every duty code
    uint16_t min = 0;
    uint16_t max = 0;
  };
  static constexpr uint16_t kMissingEdge = 0xAAAA;
  uint16_t readWindow[2] = {64, 320};   // default read window of every position
  uint16_t writeWindow[2] = {48, 336};  // default write window
  std::vector<SdllWindow> sdllWindows;
  // Current delay settings: channel 0 read, write, channel 1 read, write.
  std::array<uint16_t, 4> sdllDelays = {192, 192, 192, 192};
  // (duty, bank, die) whose delay-line scan is refused; -1 for any.
  std::vector<std::array<int, 3>> sdllFails;
  // The pad set-up is refused; the system information then reports this error ID and info.
  bool padSetupRefused = false;
  uint16_t padErrorId = 0;
  uint32_t padErrorInfo = 0;
  uint8_t interfaceScan = 0;  // system-information byte 0xF4
  uint8_t clockScan = 0;      // byte 0xF5
  // ---- end: keys of sim/station_file_media_test.cpp
  // ---- keys of sim/station_file_rdt_log.cpp
  // The drive ran its RDT firmware for this many seconds of flash test (-1: never ran) and
  // this many of DRAM test; the result code its RDT info record keeps; IDENTIFY byte 282 when
  // >= 0 (else the marks of the run).
  int64_t rdtSeconds = -1;
  uint32_t rdtDramSeconds = 0;
  uint8_t rdtResult = 0;
  int rdtMarks = -1;
  // Channels the RDT run's bad-block log names: CE n on channel n mod rdtChannels (1 to 4).
  uint32_t rdtChannels = 1;
  // Bits ORed into system-information byte 0xE2 (bit 6: the B0KB flash family).
  uint8_t systemInfoE2 = 0;
  // Four characters of the firmware version in system-information bytes 348-351 (each 16-bit
  // word byte-swapped); empty leaves them zero.
  // ---- end: keys of sim/station_file_rdt_log.cpp
  // ---- keys of sim/station_file_third_bbt.cpp
  // The drive holds no 3rd table: reads of a selector are refused until a host writes it.
  bool noThirdBbt = false;
  // ---- end: keys of sim/station_file_third_bbt.cpp
  // ---- keys of sim/station_file_param_page.cpp
  uint8_t smartProtectMode = 0;
  // ---- end: keys of sim/station_file_param_page.cpp
};

struct SlotConfig {
  uint32_t slot = 0;  // 1-based
  bool hasDrive = false;
  uint32_t physicalDrive = 0;
  DriveConfig drive;
  FaultConfig faults;
};

struct StationConfig {
  bool tester = true;  // every slot is a port of a tester bridge
  uint32_t firstPhysicalDrive = 1;
  uint8_t testerKind = 4;     // USB page byte 484
  uint8_t testerVoltage = 1;  // USB page byte 486
  std::string testerVendor = "ZnMark";
  std::string testerProduct = "SATA3-TESTER";
  uint16_t testerFirmware = 0x0105;
  // Bridges of single slots running another firmware version (slot to version).
  std::map<uint32_t, uint16_t> slotTesterFirmware;
  uint16_t currentOffset = 0;  // raw A/D offset in the USB page; 0: none recorded
  std::string tracePath;
  std::vector<SlotConfig> slots;
};

// The access key the drives accept unless the station file names another.
constexpr std::array<uint8_t, 6> kDefaultAccessKey = {0x5A, 0xA5, 0x37, 0x74, 0xA0, 0x8A};

}  // namespace sim
