// CSataCmd: the command object of one drive.
//
// Every drive command (standard ATA, the controller's vendor commands, the tester bridge's native
// commands) is written into a 16-byte command block and sent on one of two routes:
//   SCSI route  the block (translated to an ATA PASS-THROUGH CDB where it translates) as a 16-byte
//               CDB through platform::DeviceHandle::ScsiPassThrough;
//   ATA route   the block's registers as task files through platform::DeviceHandle::AtaPassThrough.
// Which route a command takes follows its pattern and the route state (device/route_state.h):
//   R3   gbU2AMode 0: the translated block on the SCSI route, as R3s; else ATA route on a port
//        whose gbPortAtaRoute entry is 1 (with gbAtaPassThrough set), SCSI route with the
//        translated block otherwise.
//   R3s  three-way, and with gbU2AMode 0 the translated block goes on the SCSI route.
//   RS   SCSI route only (translated when gbU2AMode is set).
//   RN   SCSI route with the untranslated block in every mode.
//
// Block forms (bytes not listed are 0):
//   ATA 28-bit  08 F2 71 | protocol | command | features | count | lba 7:0 | 15:8 | 23:16 |
//               device | count again (for non-data: the count that reaches the device)
//   ATA 48-bit  08 F2 48 | command | count 7:0 | count 15:8 | lba 7:0 ... lba 47:40
//   native      08 F2 | bridge command (0x50 with a sub-code in byte 3, 0x84, 0x85, 0x90, 0x99,
//               0xA0) | per command
//
// Every try of every command opens the drive, sends, dismounts and closes it. Transport results:
// 0 success; a SCSI status, or an ATA status other than 0x50/0x40; a Windows error number when the
// I/O control failed with anything but 31; -256 when the drive could not be opened; 1 after ten
// general failures (31) in a row.
//
// One object belongs to one device object and is used by one thread at a time. Buffers are the
// caller's and must hold the length the operation transfers.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "platform/device_io.h"

using BYTE = uint8_t;

// Transport result when the drive could not be opened, also for a port outside the ROOT_Device
// list (its path is empty). A port past the gbPortAtaRoute table takes the SCSI route wherever
// the route follows that entry.
constexpr int kSataCmdOpenFailed = -256;

class CSataCmd {
 public:
  explicit CSataCmd(uint32_t port);
  ~CSataCmd();
  CSataCmd(const CSataCmd&) = delete;
  CSataCmd& operator=(const CSataCmd&) = delete;

  // ---- Transport --------------------------------------------------------------------------
  // Opens the drive of a port (ROOT_Device path with gbU2AMode set, else "\\.\PhysicalDrive%d"):
  // up to 10 tries 5 ms apart; null when all failed (last error set).
  std::unique_ptr<platform::DeviceHandle> OpenDrive(uint32_t port);
  // Dismounts the drive's volumes (result ignored) and closes the handle.
  void CloseDrive(std::unique_ptr<platform::DeviceHandle> handle);
  // -1 without touching the request when cdbLength exceeds 16; else fills it and returns 0.
  int BuildScsiPassThrough(platform::ScsiRequest* request, uint32_t cdbLength, const BYTE* cdb,
                           int dataIn, uint32_t dataLength, uint32_t timeout);
  // The SCSI route: cdb is 16 bytes; timeout in seconds, 0 = ScsiTimeOut. An ATA PASS-THROUGH
  // with CK_COND whose sense holds the returned registers puts them in the task files, and its
  // result is then that of their ATA status, as on the ATA route.
  int ScsiPassThrough(uint32_t port, const BYTE* cdb, int dataIn, void* buffer, uint32_t length,
                      uint32_t timeout);
  // The ATA route: direction 0 none, 1 data-in, 2 data-out; timeout 0 = ScsiTimeOut.
  int AtaPassThrough(uint32_t port, const BYTE* block, int direction, void* buffer, uint32_t length,
                     bool direct, bool ext48, bool useDma, uint32_t timeout);
  // Fills an ATA request; DRDY_REQUIRED is always added to flags. previous is used only with
  // ext48. direct selects the direct form (the only one used here; both fill the same request).
  void BuildAtaPassThrough(platform::AtaRequest* request, const BYTE* previous, const BYTE* current,
                           uint16_t flags, uint32_t length, uint32_t timeout, bool direct,
                           bool ext48);
  // Rewrites a block in place as the SAT CDB it travels as on this port.
  void TranslateToSat(BYTE* block);
  // The block of the last command and the last system error, for the failure report.
  void GetLastBlock(BYTE* out16, uint32_t* error) const;

  // Registers the last ATA-route command, or SCSI-route ATA PASS-THROUGH with CK_COND, returned
  // (error, count, LBA low/mid/high, device, status, reserved); the previous ones only for 48-bit
  // commands.
  const BYTE* CurrentTaskFile() const { return m_currentTaskFile; }
  const BYTE* PreviousTaskFile() const { return m_previousTaskFile; }
  const BYTE* CommandBlock() const { return m_block; }
  uint32_t LastError() const { return m_dwLastError; }
  uint32_t Port() const { return m_port; }

  // ---- Standard ATA, 28-bit --------------------------------------------------------------
  bool IdentifyDevice(BYTE* buffer);  // 512 bytes; probes the route
  bool ReadSectors(BYTE* buffer, uint32_t len, uint32_t lba);
  bool WriteSectors(BYTE* buffer, uint32_t len, uint32_t lba);
  bool ReadDma(BYTE* buffer, uint32_t len, uint32_t lba);
  bool WriteDma(BYTE* buffer, uint32_t len, uint32_t lba);
  int DmaReadDDR(BYTE* buffer, uint32_t n, uint32_t lba);
  int DmaWriteDDR(BYTE* buffer, uint32_t n, uint32_t lba);
  bool FlushCache();
  bool StandbyImmediate();
  bool SmartReadData(BYTE* buffer);        // 512 bytes
  bool SmartReturnStatus();                // the returned registers in CurrentTaskFile()
  bool SecuritySetPassword(BYTE* buffer);  // 512 bytes
  bool SecurityErasePrepare();
  bool SecurityEraseUnit(BYTE* buffer);  // 512 bytes
  bool DownloadMicrocode(BYTE* buffer, uint32_t n, uint32_t offset);
  bool ReadNativeMaxAddress();
  bool SetMaxAddress(uint32_t lba, bool isVolatile);

  // ---- Standard ATA, 48-bit (lba = lbaHigh:lbaLow) ---------------------------------------
  bool ReadDmaExt2(BYTE* buffer, uint32_t n, uint32_t lbaLow, uint16_t lbaHigh);
  int WriteDmaExt2(BYTE* buffer, uint32_t n, uint32_t lbaLow, uint16_t lbaHigh);
  bool ReadDmaExt(BYTE* buffer, uint32_t len, uint32_t lbaLow, uint16_t lbaHigh);
  bool WriteDmaExt(BYTE* buffer, uint32_t len, uint32_t lbaLow, uint16_t lbaHigh);
  bool ReadSectorsExt(BYTE* buffer, uint32_t len, uint32_t lbaLow, uint16_t lbaHigh);
  bool WriteSectorsExt2(BYTE* buffer, uint32_t len, uint32_t lbaLow, uint16_t lbaHigh);

  // ---- Vendor: identification and system reads -------------------------------------------
  int GetSystemInfo(BYTE* buffer, uint32_t n);
  int GetFlashID(BYTE* buffer, BYTE flashNumber);
  int ScanAllFlashID(BYTE* buffer);
  int ReadUniqueID(BYTE* buffer, BYTE flashNumber, uint16_t w);
  bool DirectReadInfoBlock(BYTE* buffer, BYTE block);  // 512 bytes, 1024 for block 3
  int DirectWriteInfoBlock(BYTE* buffer, BYTE block);  // 512 bytes, 2048 for block 3
  bool ReadPreFormatResult(BYTE* buffer);
  int VenderMaxBadPerPlane(BYTE* buffer);
  int UpdateInfoCode(BYTE* buffer, bool read);
  int EraseISPCode(BYTE* buffer);
  int GetICFWName(BYTE* buffer);  // 16 bytes

  // ---- Vendor: registers and controller RAM ----------------------------------------------
  int Read4ByteReg(BYTE* buffer, BYTE a);
  int Write4ByteReg(BYTE* buffer, BYTE a);
  int DirectReadSRAM(BYTE* buffer, uint32_t n, BYTE a, BYTE b);
  int DirectReadSRAM2(BYTE* buffer, uint32_t n, BYTE b);
  int DirectWriteSRAM(BYTE* buffer, uint32_t n, BYTE a, BYTE b);
  int DoCutEFuse(BYTE kind, BYTE a);  // kind 0 UART, 1 JTAG, 9 AES

  // ---- Vendor: firmware download and in-system programming -------------------------------
  int VenderSendSeed(BYTE* buffer, uint32_t n);
  // a: LBA mid (the piece index), high: LBA high (1 for the pieces of a flash download).
  int VenderSendBinfile(BYTE* buffer, uint32_t n, BYTE a, BYTE high = 0);
  int VenderCheckCRC(BYTE* buffer, uint32_t n);
  // program: the program flag, LBA mid (1 for the downloads into program RAM).
  int ISPProgramPRAM(BYTE* buffer, uint32_t n, BYTE program = 0);
  int ISPProgramFlash();
  int ISPVerifyFlash(BYTE* buffer, uint32_t n, BYTE a, BYTE b);
  int ISPProgramPRAMICode(BYTE* buffer, uint32_t n, BYTE a, BYTE b);
  int ISPVerifyPRAMICode(BYTE* buffer, uint32_t n, BYTE a);
  int ResetCard();
  int JumpToBoot();
  int ResetSmart();
  int VendorUnlockFrozen();

  // ---- Vendor: flash, bad blocks and scans -----------------------------------------------
  bool EraseAllBlock(BYTE a, bool flag);
  bool VendorWrite_CC();
  int SetCEMap(BYTE* buffer);
  bool PreFormat(BYTE* buffer, BYTE mode, bool flag);  // 1024 bytes, 512 for mode 2
  int SetScanBadParameter(BYTE* buffer);
  bool SetScanBadParameter2(BYTE* buffer);
  int GetAllBadBlockCountPerCE(BYTE* buffer);
  bool GetAllBadBlockAddressPerCE(BYTE* buffer, uint32_t n);
  int GetLaterBadBlockCountPerCE(BYTE* buffer);
  bool GetLaterBadBlockAddressPerCE(BYTE* buffer, uint32_t n);
  int GetEarlyBadBlockCountPerCE(BYTE* buffer);
  bool GetEarlyBadBlockAddressPerCE(BYTE* buffer, uint32_t n);
  int GetBurnerEarlyBadCountPerCE(BYTE* buffer);
  int ReadBBT(BYTE* buffer, uint32_t n, BYTE a, uint16_t w);
  int WriteBBT(BYTE* buffer, uint32_t n, BYTE a, uint32_t byteOffset);
  int Read3rdBBT(BYTE* buffer, uint32_t n, BYTE a, uint16_t w);
  int Write3rdBBT(BYTE* buffer, uint32_t n, BYTE a, uint32_t byteOffset);
  int ReadDebugInfo(BYTE* buffer, BYTE a, uint32_t n, uint16_t w);
  int CacheWriteFlash(BYTE* buffer, BYTE a, BYTE b, BYTE c, uint32_t n);
  int ScanSDLL(BYTE* buffer, BYTE a, BYTE b, BYTE c, uint32_t n);
  int VenderInitialPadAndDrive(BYTE* buffer, BYTE a);  // 1024 bytes
  bool DetectThermalSensor(BYTE sensor);

  // ---- Vendor: RDT logs ------------------------------------------------------------------
  int GetRDTBadBlockLog(BYTE* buffer, BYTE a, uint16_t w, uint32_t n);
  int GetRDTTemperatureTimeLog(BYTE* buffer, BYTE a, uint16_t w, uint32_t n);
  int GetRDTSDRLog(BYTE* buffer, BYTE a, uint16_t w, uint32_t n);
  int GetRDTBadBlockSpecialLog(BYTE* buffer, uint32_t n, uint16_t w);

  // ---- Vendor: access key and card detect ------------------------------------------------
  // 1 key sent (with gbU2AMode clear and check set: and acknowledged), 2 sent but not
  // acknowledged by the device, 0 transport failure.
  int SetAPKey(bool check);
  int CardDetect(BYTE* buffer);  // 14 bytes: the card state

  // ---- Tester bridge ---------------------------------------------------------------------
  int ReadUSBPage(BYTE* buffer, uint32_t len);  // len bytes (528), cleared first
  int GetTesterFwVersion(BYTE* buffer);         // 16 bytes; bytes 8-9 the version
  int PowerGroundShort(BYTE* buffer, uint32_t len);
  int PowerResetTester(BYTE a);
  int PowerResetCard(BYTE a, BYTE b, BYTE c, bool flag);
  int SetCardPower(BYTE a, BYTE b, BYTE c, BYTE d);
  int AdjustCardVoltage(BYTE level);
  int GetMaxCurrent(BYTE* buffer, uint32_t len);
  int GetCardCurrent(BYTE* buffer, uint32_t len);
  int ClearCurrentBuffer();
  int DevSlpControl(BYTE a);
  int DevSlpIoControl(BYTE a);   // 1 enable, 2 disable
  int DevSlpSetFeature(BYTE a);  // 1 enable, 0 disable

 private:
  // kR3NoPortTest: R3 where every port takes the ATA route when both flags are set;
  // kR3Untranslated: R3 whose block goes on the SCSI route as it is.
  enum class Pattern { kR3, kR3NoPortTest, kR3Untranslated, kR3s, kRS, kRN, kAtaOnly };
  struct Transfer {
    int direction = 0;  // 0 none, 1 in, 2 out
    void* buffer = nullptr;
    uint32_t length = 0;
    bool ext48 = false;
    bool useDma = false;
    uint32_t scsiTimeout = 0;  // seconds, 0 = ScsiTimeOut
    uint32_t ataTimeout = 0;
    bool returnRegisters = false;  // SCSI route: ask for the registers with CK_COND
  };

  void ClearBlock();
  void Block28(BYTE protocol, BYTE command, BYTE features, BYTE count, uint32_t lba, BYTE device,
               BYTE count2);
  void Block48(BYTE command, uint16_t count, uint32_t lbaLow, uint16_t lbaHigh);
  void Vendor(BYTE protocol, BYTE command, BYTE subCode, BYTE count, BYTE low, BYTE mid, BYTE high);
  // Sends m_block by a pattern; the transport result (0 = success, also for "nothing sent").
  int Issue(Pattern pattern, const Transfer& transfer);
  int SendScsi(bool translate, const Transfer& transfer);
  int SendAta(const Transfer& transfer);
  // A vendor read/write of count x 512 bytes (zeros when buffer is null) on a pattern.
  int VendorIo(Pattern pattern, int direction, BYTE* buffer, uint32_t length, uint32_t timeout = 0,
               bool useDma = false);
  // A native tester block of up to 16 bytes after 08 F2.
  void Native(std::initializer_list<BYTE> bytes);

  BYTE m_currentTaskFile[8] = {};
  BYTE m_previousTaskFile[8] = {};
  BYTE m_block[16] = {};
  uint32_t m_dwLastError = 0;
  uint32_t m_port;
};
