// The drive's controller: which code it runs, the access-key gate of the vendor commands,
// registers and SRAM, identify data, system information, and the dispatch of every ATA command
// to the flash, info-block and media parts.
//
// Not thread-safe: the slot that owns it serialises every call.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "sim/ata.h"
#include "sim/bbt_area.h"
#include "sim/flash.h"
#include "sim/info.h"
#include "sim/media.h"
#include "sim/pram.h"
#include "sim/rdt.h"
#include "sim/station_config.h"
#include "sim/third_bbt_area.h"

namespace sim {

// The ATA command that opens the vendor commands carries the access key in its registers;
// vendor reads and writes go through 0x21 and 0x31 with the sub-code in the features register.
constexpr uint8_t kVendorRead = 0x21;
constexpr uint8_t kVendorWrite = 0x31;
// The controller answers its firmware name to this command (16 bytes in).
constexpr uint8_t kIcFirmwareNameCommand = 0x60;

// Controller registers the model gives a meaning to.
constexpr uint32_t kRegBootSelect = 0x04000044;  // 2: the next jump stays in boot code
constexpr uint32_t kRegFuseEnable = 0x04002400;
constexpr uint32_t kRegFuseState = 0x04002440;  // b0 bit 0 JTAG closed, bit 1 UART closed
constexpr uint32_t kRegControllerIdLow = 0x0400247C;
constexpr uint32_t kRegControllerIdHigh = 0x040024BC;  // b2 bits 0-1: IC version
constexpr uint32_t kRegCtlVersion = 0x0400303E;
// The SRAM window whose first bytes name the register a 4-byte register read returns.
constexpr uint16_t kRegisterMailboxWindow = 0x3300;

class Controller {
 public:
  explicit Controller(const DriveConfig& config);

  // Runs one command. For data commands `data` holds CommandSectors(cmd) x 512 bytes (filled by
  // the drive for reads, read by it for writes); for non-data commands it may be null. A
  // refused command returns status 0x51 with the error register set.
  AtaRegisters Execute(const AtaCommand& cmd, uint8_t* data, uint32_t bytes);

  // Power: off loses the key, the RAM code and standby; on boots the code kept in flash.
  void PowerOff();
  void PowerOn();
  bool IsPowered() const { return m_powered; }
  // Status register as the bus shows it now: 0 without power, else the last command's status, or
  // the state of a flash job in progress (sim/controller_isp.cpp).
  uint8_t Status() const { return m_powered ? IspStatus() : 0x00; }
  // The LBA registers shown with it (a flash job's result byte in LBA low).
  uint64_t StatusLba() const;

  // Commands that never move data, whatever protocol the host announced (the bridge then
  // returns the task file).
  bool MovesNoData(uint8_t command) const;
  // The 16-byte firmware-name record: the revision as an ATA string, then zeros.
  void ReadIcFirmwareName(uint8_t out[16]) const;
  void BuildIdentify(uint8_t out[512]) const;
  void BuildSystemInfo(uint8_t out[512]) const;

  const DriveConfig& Config() const { return m_config; }
  FirmwareState State() const { return m_state; }
  void SetState(FirmwareState state) { m_state = state; }
  bool KeyOpen() const { return m_keyOpen; }
  bool InStandby() const { return m_standby; }
  bool DevSleepEnabled() const { return m_devSleep; }
  uint64_t NativeSectors() const { return m_nativeSectors; }
  uint64_t Sectors() const { return m_maxSectors; }
  uint32_t Register(uint32_t address) const;
  void SetRegister(uint32_t address, uint32_t value) { m_registers[address] = value; }
  uint16_t SecurityWord() const;
  uint32_t PowerCycles() const { return m_powerCycles; }
  // Firmware images DOWNLOAD MICROCODE has accepted and activated.
  uint32_t MicrocodeUpdates() const { return m_microcodeUpdates; }
  // The code flash programming stored (seed region, then the body); empty when none.
  const std::vector<uint8_t>& FlashCode() const { return m_ispFlashCode; }
  // The info code the drive keeps (read and write 0x29).
  std::array<uint8_t, 512> InfoCode() const;
  Media& GetMedia() { return m_media; }
  Flash& GetFlash() { return m_flash; }
  InfoBlocks& GetInfo() { return m_info; }
  BbtArea& GetBbt() { return m_bbt; }
  ThirdBbtArea& GetThirdBbt() { return m_thirdBbt; }
  uint16_t CeMapSet() const { return m_ceMapSet; }
  RdtLogs& GetRdt() { return m_rdt; }
  // sim/controller_media_test.cpp. The card state a busy or finished SMART reset or security
  // erase shows to the next card-state read (each read counts); false when none is pending.
  bool PendingCardState(uint8_t* status) const;
  // Byte 12 of the card-state reply: the device register, or after a thermal-sensor probe the
  // sensor byte (0 when no sensor sits at the probed position) until the next power-on.
  uint8_t CardStateDevice() const;
  // The drive's own device-sleep feature (IDENTIFY word 79 bit 8); only a drive that supports
  // it enables it.
  void SetDevSleep(bool enable) { m_devSleep = enable && m_config.devSleepSupported; }
  Media& GetDram() { return m_dram; }
  uint32_t FlashPageWrites() const { return m_flashPageWrites; }

 private:
  AtaRegisters Refuse(const AtaCommand& cmd, uint8_t error = kErrorAbort);
  AtaRegisters Done(const AtaCommand& cmd);
  AtaRegisters MediaAccess(const AtaCommand& cmd, uint8_t* data, bool write);
  AtaRegisters VendorRead(const AtaCommand& cmd, uint8_t* data, uint32_t bytes);
  AtaRegisters VendorWrite(const AtaCommand& cmd, const uint8_t* data, uint32_t bytes);
  AtaRegisters AccessKey(const AtaCommand& cmd);
  AtaRegisters Smart(const AtaCommand& cmd, uint8_t* data);
  AtaRegisters Security(const AtaCommand& cmd, const uint8_t* data);
  // sim/download_microcode.cpp: DOWNLOAD MICROCODE with offsets (mode 3).
  AtaRegisters DownloadMicrocode(const AtaCommand& cmd, const uint8_t* data);
  // sim/controller_pram.cpp: seed (0x80), program RAM (0x40), CRC (0x30), I-code (0xBD,
  // 0xBE). The jump (0x0F) runs the loaded code once sections 0 to 5 are complete.
  bool IsPramCommand(uint8_t subCode, bool write) const;
  AtaRegisters PramCommand(const AtaCommand& cmd, uint8_t* data, uint32_t bytes);
  // Parts of the model kept in files of their own (sim/controller_<part>.cpp). Each command
  // hook returns true when its part answered the command (the answer in *out); the page hooks
  // complete the identify data and the system information after the common fields.
  // sim/controller_isp.cpp: flash programming, erase all, info code, ISP-code erase.
  bool IspCommand(const AtaCommand& cmd, uint8_t* data, uint32_t bytes, AtaRegisters* out);
  void IspIdentify(uint8_t out[512]) const;
  void IspSystemInfo(uint8_t out[512]) const;
  void IspPowerOn();
  uint8_t IspStatus() const;
  // The bad-block-table area rebuilt from the flash's bad blocks (erase with bit 4).
  void RebuildBbtArea();
  // sim/controller_preformat.cpp: pre-format, info-block record and SMART area, RDT parameter block.
  bool PreFormatCommand(const AtaCommand& cmd, uint8_t* data, uint32_t bytes, AtaRegisters* out);
  void PreFormatIdentify(uint8_t out[512]) const;
  void PreFormatSystemInfo(uint8_t out[512]) const;
  void PreFormatPowerOn();
  // sim/controller_scan.cpp: block status bytes, channels, RDT record fields, debug and unique-ID reads.
  bool ScanCommand(const AtaCommand& cmd, uint8_t* data, uint32_t bytes, AtaRegisters* out);
  void ScanIdentify(uint8_t out[512]) const;
  void ScanSystemInfo(uint8_t out[512]) const;
  void ScanPowerOn();
  // sim/controller_media_test.cpp: media extents and faults, DRAM, sensor, sleep, security, timing window.
  bool MediaTestCommand(const AtaCommand& cmd, uint8_t* data, uint32_t bytes, AtaRegisters* out);
  void MediaTestIdentify(uint8_t out[512]) const;
  void MediaTestSystemInfo(uint8_t out[512]) const;
  void MediaTestPowerOn();
  // sim/controller_rdt_log.cpp: the drive's own RDT run and its logs.
  bool RdtLogCommand(const AtaCommand& cmd, uint8_t* data, uint32_t bytes, AtaRegisters* out);
  void RdtLogIdentify(uint8_t out[512]) const;
  void RdtLogSystemInfo(uint8_t out[512]) const;
  void RdtLogPowerOn();
  // sim/controller_third_bbt.cpp: the 3rd bad-block table.
  bool ThirdBbtCommand(const AtaCommand& cmd, uint8_t* data, uint32_t bytes, AtaRegisters* out);
  void ThirdBbtIdentify(uint8_t out[512]) const;
  void ThirdBbtSystemInfo(uint8_t out[512]) const;
  void ThirdBbtPowerOn();
  // sim/controller_param_page.cpp: firmware version and date of the system information.
  void ParamPageSystemInfo(uint8_t out[512]) const;
  void ReadSram(uint32_t window, uint8_t* out, uint32_t bytes) const;
  void WriteSram(uint32_t window, const uint8_t* data, uint32_t bytes);
  const std::string& Revision() const;
  bool MediaReady() const;

  DriveConfig m_config;
  Flash m_flash;
  Media m_media;
  InfoBlocks m_info;
  BbtArea m_bbt;  // bad-block-table area (vendor 0x7F / 0x81)
  FirmwareState m_state;
  // The code kept in flash, booted at power-on: flash or RDT firmware, or boot code when empty.
  FirmwareState m_flashCode;
  bool m_powered = true;
  bool m_keyOpen = false;
  bool m_standby = false;
  bool m_devSleep = false;
  uint8_t m_status = kStatusReady;
  uint64_t m_nativeSectors;
  uint64_t m_maxSectors;
  bool m_maxPersistent = false;  // SET MAX with VV: kept over power cycles
  uint32_t m_powerCycles = 1;
  uint64_t m_sectorsWritten = 0;
  std::map<uint32_t, uint32_t> m_registers;
  std::map<uint32_t, std::array<uint8_t, 512>> m_sram;  // by 512-byte window
  std::array<uint8_t, 512> m_hostBuffer = {};           // READ/WRITE BUFFER
  // Security feature set.
  bool m_securityEnabled = false;
  bool m_securityLocked = false;
  bool m_securityFrozen;
  bool m_erasePrepared = false;
  std::array<uint8_t, 32> m_password = {};
  ProgramRam m_pram{m_config.pramCrcFailSection};  // lost at power-off
  // Image received so far by DOWNLOAD MICROCODE, piece by piece from offset 0.
  std::vector<uint8_t> m_microcode;
  uint32_t m_microcodeUpdates = 0;
  // ---- state of sim/controller_isp.cpp
  // Code received for flash since the last program command: the seed, then body pieces by
  // index (LBA mid).
  std::vector<uint8_t> m_ispSeed;
  std::map<uint32_t, std::vector<uint8_t>> m_ispPieces;
  // The code in flash as the last program command stored it (seed region, then the body).
  std::vector<uint8_t> m_ispFlashCode;
  bool m_ispProgrammed = false;  // programmed since the last jump: the jump starts that code
  int64_t m_ispBusyUntil = 0;    // program clock; the card state shows busy before it
  bool m_ispBusyForever = false;
  // An erase job, shown by the card state from its command to the next command.
  bool m_ispEraseShown = false;
  int64_t m_ispEraseEnd = 0;
  std::array<uint8_t, 512> m_ispInfoCode = {};
  bool m_ispInfoCodeSet = false;  // until written, the info code is derived from the serial
  // ---- end: state of sim/controller_isp.cpp
  // ---- state of sim/controller_preformat.cpp
 public:
  // The last RDT parameter block the drive received, kept for its own test (empty before).
  const std::vector<uint8_t>& PreFormatRdtBlock() const { return m_preFormatRdtBlock; }
  uint32_t PreFormatCount() const { return m_preFormats; }

 private:
  std::vector<uint8_t> m_preFormatRdtBlock;
  uint32_t m_preFormats = 0;
  // A pre-format wrote info block 0: IDENTIFY reports the serial and model of its record.
  bool m_preFormatIdentity = false;
  // ---- end: state of sim/controller_preformat.cpp
  // ---- state of sim/controller_scan.cpp
  // ---- end: state of sim/controller_scan.cpp
  // ---- state of sim/controller_media_test.cpp
  // Loads the media and DRAM faults of the configuration (called by the constructor).
  void MediaTestSetUp();
  AtaRegisters DramAccess(const AtaCommand& cmd, uint8_t* data, bool write);
  AtaRegisters DelayLineScan(const AtaCommand& cmd);
  // Sectors of the DRAM, which 28-bit READ/WRITE DMA reach while the MP code runs.
  Media m_dram;
  uint32_t m_flashPageWrites = 0;  // CacheWriteFlash pages
  bool m_padError = false;         // the refused pad set-up left its error in system information
  // Pending card state: reads left busy (-1 for ever), then the final state.
  mutable bool m_pendingActive = false;
  int m_thermalProbe = -1;  // the position last probed since power-on; -1 none
  mutable int64_t m_pendingBusy = 0;
  uint8_t m_pendingState = kStatusReady;
  // ---- end: state of sim/controller_media_test.cpp
  // ---- state of sim/controller_rdt_log.cpp
  RdtLogs m_rdt{m_config, m_flash};  // what the drive's RDT run left
  // A run of the drive's own RDT started by programming the RDT image (sim/controller_rdt_run.cpp):
  // the code it started for, running until the end on the program clock.
  void AdvanceOwnRdtRun();
  std::vector<uint8_t> m_ownRdtCode;
  bool m_ownRdtRunning = false;
  int64_t m_ownRdtEnd = 0;
  // ---- end: state of sim/controller_rdt_log.cpp
  // ---- state of sim/controller_third_bbt.cpp
  ThirdBbtArea m_thirdBbt;  // kept over power cycles, as the flash keeps it
  uint16_t m_ceMapSet = 0;   // the CE map the host set (vendor write 0x06)
  uint8_t m_ceMapDynamic = 0;
  // ---- end: state of sim/controller_third_bbt.cpp
};

}  // namespace sim
