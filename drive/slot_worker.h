// CSlotWorker: the device object of one drive in one slot.
//
// It owns the drive's command object, its data and work buffers and the paths of the slot's
// report and logs, and keeps the code and message of the last failure. Every drive step is a
// member operation returning success or failure; on failure m_strErrorCode and m_strErrorMsg are
// set. The steps are defined in the folder of their subsystem (drive/, firmware/, flash/, rdt/);
// each group below names the file that defines it. Add new members to the group of their step.
//
// Ownership and threads: a device object belongs to one job thread or one page action and is
// never shared; several objects (one per slot) run in parallel on different drives. Shared files
// written through it (error log, SATA_RecordSN.ini) are serialised by the INI layer per file.
//
// A failed buffer allocation at construction leaves the object usable but crippled: every step
// that needs a buffer or the command object fails with "I_x51" (see BuffersReady).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/device_io.h"

class CSataCmd;
struct BlockInfoRecord;
struct RdtReadOut;
namespace ui {
class Control;
}

// Key of section "General Info" of RUZeriSetting.ini that holds the drive's vendor access key as
// twelve hexadecimal digits (count, LBA low, LBA mid, LBA high, device, command). Missing or
// malformed: the drive's own key. The key is never written to a report or log.
constexpr const char* kAccessKeySettingName = "VendorAccessKey";
// Reads the setting into the command layer's key (drive/tester_board.cpp).
void LoadAccessKeySetting();

// AppendTextToFile and WriteTextToNewFile: the two primitives every report line goes through.
// Both return 0 on success and -1 on failure; each line is on disk when the call returns.
class CFileUtil {
 public:
  // Appends to an existing file only.
  int AppendTextToFile(const std::string& path, const std::string& text);
  // Creates the file or truncates an existing one, then writes the text.
  int WriteTextToNewFile(const std::string& path, const std::string& text);
};

class CSlotWorker {
 public:
  static constexpr uint32_t kDataBufferASize = 2097152;
  static constexpr uint32_t kDataBufferBSize = 2097152;
  static constexpr uint32_t kDataBufferCSize = 262144;
  static constexpr uint32_t kRunWorkBuffer1Size = 1024;
  static constexpr uint32_t kPageWorkBuffer1Size = 512;
  static constexpr uint32_t kWorkBuffer2Size = 2048;
  static constexpr uint32_t kInfoBlockSize = 512;
  static constexpr uint32_t kStringArraySize = 128;
  static constexpr uint32_t kTesterPageSize = 528;

  // Run object: one drive of a production run (msgWnd is the slot's message control).
  CSlotWorker(int port, int runMode, int slotNo, const std::string& reportRoot, void* msgWnd,
              void* unused);
  // Page object: one action of a page or dialog.
  CSlotWorker(int port, int deviceKind, const std::string& folder, bool unused, bool testerPower);
  ~CSlotWorker();
  CSlotWorker(const CSlotWorker&) = delete;
  CSlotWorker& operator=(const CSlotWorker&) = delete;

  // ---- Device object (drive/slot_worker.cpp) ----------------------------------------------
  // Stores the station code and re-derives the error-log and total-log paths.
  void SetLogFileNames(int testStation);
  // False when a buffer or the command object could not be allocated; then sets "I_x51".
  bool BuffersReady();
  // Four-byte frame-marker template: 0x22, 0, 0, 0x58.
  void InitFrameMarkers();

  // ---- Slot report (drive/slot_report.cpp) ------------------------------------------------
  // "START" creates the report with its banner block, "END" closes it (and writes the pass
  // record), any other text is a step line: "[ Success ] %s \r\n", or "   %s \r\n" when plain.
  void WriteReport(const std::string& text, bool plain = false);
  // The same into the temporary report; an empty path means "%s\%s_%d_Report_Temp.txt".
  void WriteTempReport(const std::string& text, bool plain, const std::string& path);
  // The failure block of m_strErrorCode / m_strErrorMsg, the error-list entry, the failure copy
  // and the error record.
  void WriteErrorReport();
  // Appends text to the slot's current log: kind 0 idle, 1 write/read, 3 burn-in.
  void FindCurrentLogs(const std::string& text, int kind);
  // "%s\%s_%d_Report.txt" of the report folder, base name and slot.
  std::string ReportPath() const;
  // Notes a result file of a run object that could not be written (drive/unrecorded_results.h).
  void NoteUnwritten(bool written, const std::string& path) const;
  // A pass, error or error-list record of the drive (INI form): written at once, or, with
  // m_bHoldResultRecords set, kept in m_HeldRecords for the job, which writes it with the
  // drive's other result files in one step (jobs/result_journal.h).
  void WriteResultRecord(const std::string& file, const std::string& section,
                         const std::string& key, const std::string& value);
  struct HeldRecord {
    std::string file;
    std::string section;
    std::string key;
    std::string value;
  };
  bool m_bHoldResultRecords = false;
  std::vector<HeldRecord> m_HeldRecords;
  // Copies the report to this drive's failure copy, "%s\Fail_Log\%s(fail)_%d.txt" of the root,
  // serial number and slot, or "...(fail)_%d(%d).txt" with a count when that name is taken.
  void CopyFailReport(const std::string& reportPath);
  static constexpr int kMaxFailCopies = 100000;
  // This drive's failure copy in Fail_Log, once made (cleared at "START"): later failure blocks
  // of the same drive replace it, another drive's never does.
  std::string m_strFailCopyPath;

  // ---- Error codes (drive/error_codes.cpp) ------------------------------------------------
  static std::string ErrorCodeToNumber(const std::string& code);

  // ---- Tester-board control (drive/tester_board.cpp) --------------------------------------
  bool SetAPKey(bool check, uint32_t delayMs);
  bool PowerResetCard(bool writeFail);
  bool PowerResetTester(bool writeFail, bool disableDevslp);
  bool DevSlpControl(bool writeFail, bool unused, bool disableDevslp);
  bool PowerOnCard(int mode, bool writeFail, int voltage, bool devslp);
  bool PowerGroundShortTest();
  // 1 card present, 4 or 5 the bridge's not-ready states, 0 failure ("T_x07").
  int CardDetect(int checks);
  bool GetCardState(uint8_t* state, uint16_t* value, bool reportError);
  // 1 ready, 0 failure, 2 time-out; state is the last card state seen.
  int PowerReset(uint8_t* state, int timeoutSeconds);
  bool PollDeviceStatus(int seconds);
  bool GetCardCurrent(double* milliAmperes);
  bool GetMaxCurrent(double* milliAmperes, int unused = 0);
  bool ClearCurrentBuffer();
  bool AdjustCardVoltage(uint8_t level);

  // ---- Boot code, reset and standby (drive/boot_code.cpp) ---------------------------------
  bool ForceToBootCode();
  bool JumpToBoot(uint32_t delayMs);
  bool StandbyImmediate();

  // ---- Volumes (drive/volume_lock.cpp) ----------------------------------------------------
  bool DriveLetterOfDeviceNumber(uint32_t logicalDrives, int deviceNumber, char* letter);
  bool LockVolume();
  bool DismountAndUnlockVolume();
  bool DeleteDriveLayout();

  // ---- Firmware name, system information, identification, running code, eFuse -----------
  // drive/firmware_name.cpp
  // The eight-character firmware name an MP image file name stands for; empty (with a report
  // line) when the name has no known form.
  std::string BuildFirmwareName(bool useSetName, const std::string& fileName);
  // The 5-byte MP version record of the info block.
  void GetMpVersionName(uint8_t* out5);
  // 512 bytes: IDENTIFY data (useIdentify) or the controller's firmware-name page.
  bool GetICFWName(uint8_t* out512, bool useIdentify);
  // The drive's flash-ID page (one 8-byte group per CE).
  bool ReadInfoPage512(uint8_t* out512);
  // Reads an info block into work buffer 2, or writes work buffer 2 to it.
  bool DirectInfoBlockSecondSystemInfo(uint8_t block, bool write, uint8_t option);
  std::string LookupFlashInfoBinType(const std::string& flashId);
  bool CheckCustomFwName(int mode, bool flag1, bool flag2, const std::string& fileName,
                         uint8_t* out512 = nullptr);
  uint32_t GetAutoCapacitySize() const { return m_nAutoCapacitySize; }
  // drive/system_info.cpp
  bool GetSystemInfo();
  // drive/identify.cpp
  bool GetIdentify(bool unused, bool serialMode);
  bool GetFlashID(bool compareMode, bool firstValid);
  // drive/running_code.cpp. Modes: 0 boot code, 1 mCode, 2 flash code, 3 any, 4 any and the
  // identify data always copied out.
  // The running-code word of a firmware name ("SBR", "SBB", "SBF", "SBS", "RBS", "RDT", without
  // regard to case): sets the running-code flags and versions it names; false for another word.
  bool ClassifyFirmwareWord(const std::string& name);
  bool CheckRunningCode(int mode, bool version, bool report, std::string hint,
                        uint8_t* identify = nullptr);
  // drive/efuse.cpp
  bool CheckEFuse(int mode, bool quiet, bool uartMustBeClosed, bool jtagMustBeClosed);
  bool CutEFuse(bool cutUart, bool cutJtag, bool cutAes);
  bool CheckICVer();
  // firmware/register_access.cpp. A register read leaves b0..b3 at offsets 4-7 of work buffer 1.
  bool Write4ByteReg(uint32_t address, uint32_t value, int mode);
  bool Read4ByteReg(uint32_t address, int mode);
  bool SetCEMap(uint16_t uiMap, bool compare);

  // Flash cell type and page size as the system-information page reports them.
  enum class CellPage : uint8_t {
    kNone,
    kMlc16K,
    kMlc8K,
    kMlc4K,
    kMlc2K,
    kMlc,
    kSlc16K,
    kSlc8K,
    kSlc4K,
    kSlc2K,
    kSlc,
    kTlc16K,
    kTlc8K
  };
  // ---- end: firmware name, system information, identification, running code, eFuse ------

  // ---- Flash configuration check, good-card mark, flash-ID print, capacity check, bad-block
  // table, block-status map, report join ---------------------------------------------------
  // drive/flash_config_check.cpp. kind 1 (MP, RDT, RDT result) or 4 (QC); temperatureLog is
  // 64 bytes or null.
  bool CheckFlash(int kind, bool readInfo, uint8_t* temperatureLog);
  // drive/good_card_mark.cpp. Stages 1 MP, 2 QC, 3 MP and burn-in, 4 PC burn-in.
  bool GoodCardMark(int stage);
  // Sets the code and message on failure; the caller writes the failure block.
  bool CheckGoodCardMark(bool needMp, bool needQc, bool needBurnIn, bool needPcBurnIn);
  bool ReadSecondSystemInfoPage();
  // drive/flash_id_print.cpp
  void PrintScanAllFlashIDTable();
  // Creates or empties the file and writes length bytes; "A_x08" when it cannot (no block).
  bool SaveBufferToFile(const std::string& fileName, const uint8_t* buffer, uint32_t length);
  // firmware/capacity_check.cpp. Writes the failure block itself.
  bool CheckCapacity(bool bInfoBlockOnly);
  // firmware/report_join.cpp. Copies a slot report, joining runs of CE/die lines into one line.
  void CopyReportJoinCEDie(const std::string& source, const std::string& destination);
  // Reloads the MP image into program RAM when the drive runs its boot code.
  bool CheckCodeAndIspToPram();
  // Marks the blocks of MP_ForceBB bad in m_pBlockStatusMap on every fitted CE and writes the
  // table with rdtInfo (may be null); param is the table's parameter record.
  bool ForceBadBlocks(uint8_t* rdtInfo, const uint8_t* param, uint8_t mark);
  // flash/bbt_on_drive.cpp. Records are 64 bytes: the parameter record ("DBTP") and the RDT
  // information record ("ZNRT").
  bool FindBBTParam(uint8_t* param);
  // Replaces m_pBlockStatusMap with the drive's table (released on failure).
  bool ReadBBT(uint8_t* param, uint16_t* checksum);
  // table holds the parameter record's sector count x 512 bytes; rdtInfo may be null.
  bool WriteBBT(const uint8_t* table, uint8_t* rdtInfo, const uint8_t* param, uint16_t* checksum,
                uint8_t buildMode);
  bool ReadRDTInfo(uint8_t* record, uint16_t* checksum);
  uint32_t GetBufferSize(const uint8_t* param);
  // Checksum of the first bytes of a table as the drive keeps it (see bbt_on_drive.cpp).
  uint16_t TableChecksum(const uint8_t* table, uint32_t tableBytes);
  void FreeBlockStatusMap();
  // flash/block_status_map.cpp. All work on m_pBlockStatusMap and never read or write outside
  // it, the parameter record's 32 CE locations or the caller's arrays.
  uint8_t GetBlockStatus(uint32_t block, uint8_t ce, uint8_t die, const uint8_t* param);
  void CountBadBlocksPerPlane(uint32_t (*counts)[16][4], uint32_t ceCount, const uint8_t* param,
                              uint8_t flags, uint8_t type);
  void CountBlockTotals(uint32_t* totals4, uint32_t ceCount, const uint8_t* param);
  uint32_t CountBadBlocksByCE(uint32_t ceCount, int ceFilter, const uint8_t* param, uint8_t maskA,
                              uint8_t maskB);
  // list holds 32,768 entries; returns the number of entries written.
  uint32_t ListBadBlocksByType(uint16_t* list, uint8_t ce, uint8_t die, const uint8_t* param,
                               uint8_t flags, uint8_t type);
  void ListBlocksByMask(uint16_t* list, uint32_t* count, uint8_t ce, uint8_t die,
                        const uint8_t* param, uint8_t maskA, uint8_t maskB);
  // target holds the parameter record's table length.
  void MarkBlocksFromList(uint8_t* target, const std::string& listText, uint8_t ce, uint8_t die,
                          const uint8_t* param, uint8_t bitsA, uint8_t bitsB);
  // The position rule both ways for one CE and die: direction 0 turns a map index into its
  // block number, 1 a block number into its map index. False when the value is no position or
  // block of that CE and die inside m_pBlockStatusMap.
  bool TransformPlaneCore(uint32_t value, const uint8_t* param, uint8_t ce, uint8_t die,
                          uint8_t direction, uint32_t* result);
  // ---- end: flash check, good-card mark, flash-ID print, capacity, BBT, block-status map ----

  // ---- Bring-up, card scan, settings bring-up, image check, PRAM download, current ---------
  // drive/bring_up.cpp. mode 1 (every flow but QC) or 4 (QC). On false the failure block has
  // been written.
  bool BringUpDevice(int mode);
  // drive/settings_bring_up.cpp. Failures the operator must see are shown in message boxes.
  bool OpenDeviceForSettings(bool powerUp, bool devSlpFlag, std::string firmwareNameHint,
                             bool binTypeLookup);
  // Reads the tester page and the tester firmware version; without skipMinimumCheck a version
  // below the kind's minimum returns false with no code set.
  bool GetTesterFWVersion(bool skipMinimumCheck);
  // "%d.%02x" of the tester's version reply; "0.00" when the tester does not answer.
  std::string ReadTesterFWVersionText();
  bool GetTesterInfoHex();
  // drive/card_scan.cpp. Sets the code and message on failure; writes no failure block.
  bool GetCardInfomation(bool readInfoBlock, bool idOnly, bool compareFlashID,
                         bool countFromSystem);
  // firmware/bin_file.cpp. Frame shape of a file: start marker, b, ..., b, end marker.
  bool CheckFrameMarkers(const uint8_t* data, uint32_t length, uint32_t expectedLength);
  // "S_x06" and the message on failure; sets m_dwPramCodeSize / m_dwNormalCodeSize.
  bool BINHeaderCheck(const uint8_t* image, uint32_t imageLength, uint32_t sumMode, bool mustBeRdt);
  // The unwrapping every loader shares, on a whole file read into memory: drops the frame
  // (reducing fileSize and readCount by 4) and, while STR_Bin_En is 0, unscrambles the content
  // and tests its decimal checksum. False only on a checksum mismatch.
  bool UnwrapBinFile(std::vector<uint8_t>* content, uint32_t* fileSize, uint32_t* readCount);
  // Copies the image of the content ("PS": the whole content, else the package entry of
  // wantedType, empty when none) into the image buffer m_pDataBufA and sets m_nImageLength.
  // False when the package directory or the image does not fit the content or the buffer.
  bool SelectBinImage(const std::vector<uint8_t>& content, const std::string& wantedType);
  // firmware/isp_pram.cpp. Loads the MP (rdt false) or RDT image into program RAM and starts
  // it. On false the failure block has been written.
  bool IspToPram(bool rdt);
  // The settings pages' variant: the given file, the type chosen by flash ID when
  // binTypeLookup; no failure block, message boxes for the file and header failures.
  bool IspMpBinToPram(std::string binFile, bool binTypeLookup);
  // firmware/current_check.cpp. Mode 0 checks MaxCurrent (idle log); 1 and 3 only log.
  bool CheckNormalCurrent(int nCurrentMode);
  // ---- end: bring-up, card scan, settings bring-up, image check, PRAM download, current ----

  // ---- Firmware update by DOWNLOAD MICROCODE (firmware/isp_download_microcode.cpp) ----------
  // Sends the MP image whole, header included, in pieces of 128 sectors; power-cycles the card
  // afterwards when gbU2AMode is clear. On false the failure block has been written.
  bool IspMpBinByDownloadMicrocode();
  // ---- end: DOWNLOAD MICROCODE --------------------------------------------------------------

  // ---- Info-block, SMART and flash-ID reads (firmware/info_reads.cpp) ----------------------
  // Info block 0 into m_pInfoBlock (copied whatever the read gave), then SMART READ DATA into
  // smart512. A failed block read whose data carries the vendor mark counts as read.
  bool ReadSecondSystemInfo(uint8_t* smart512);
  // Info block 1 (the SMART entry block) into entry512; a failed read whose data carries the
  // block's signature counts as read.
  bool ReadSmartEntry(uint8_t* entry512);
  // The flash IDs of all CEs into m_FlashIDTable, then the unique ID of every populated flash
  // (bytes 0-4 non-zero); false when any of them failed.
  bool ReadUniqueIDTable();
  // ---- end: info-block, SMART and flash-ID reads -------------------------------------------

  // ---- Capacity choice (firmware/capacity_member.cpp) --------------------------------------
  // The target capacity in GB for this drive's CE count and physical size; notes go to the
  // report. Never fails.
  int GetCapacity();
  // The maximum bad-block percentage for sizeGB.
  int SelectAutoCapacity(int sizeGB);
  // ---- end: capacity choice -----------------------------------------------------------------

  // ---- State ------------------------------------------------------------------------------
  std::string m_strScratch;        // cleared after every failure block
  uint8_t m_bDevSlp = 0;           // DEVSLP_Control == 1 (run objects)
  uint8_t m_FrameMarker[4] = {};   // see InitFrameMarkers
  uint8_t* m_pDataBufA = nullptr;  // 2 MiB, page-aligned
  uint8_t* m_pDataBufB = nullptr;  // 2 MiB
  uint8_t* m_pDataBufC = nullptr;  // 256 KiB
  uint8_t* m_pDataBufABase = nullptr;
  uint8_t* m_pDataBufBBase = nullptr;
  uint8_t* m_pDataBufCBase = nullptr;
  std::string m_strErrorCode;
  std::string m_strErrorMsg;
  uint32_t m_dwLastSysError = 0;  // copied from the command object by the failure block
  // Run objects, or page objects of device kind 11. Also the power-on-delay flag of the power
  // commands (PowerOn_Delay_3111).
  uint8_t m_bControllerSupported = 0;
  uint8_t m_bUltraMlcFw = 0;
  std::string m_strLastReportPath;
  uint32_t m_nTesterKind = 0;           // 1 2.5" 5V, 2 1.8" 3.3V, 3 V2.5, 4 SATA III V3.x
  uint32_t m_nTesterOutputVoltage = 0;  // 0 old firmware, 1 5V, 2 3.3V
  uint8_t m_bTesterPower = 0;
  std::string m_strMCodeVer = "0.0";
  std::string m_strFlashText;
  std::string m_strSNStorePath;  // "%c:\SATA_Setting.ini"
  std::string m_strReportRoot;
  std::string m_strReportFolder;      // "%s\D_Reports\" of the root
  std::string m_strCurrentLogFolder;  // never assigned: current logs land in the working folder
  std::string m_strErrorLogPath;
  std::string m_strTotalLogPath;
  std::string m_strRecordSNPath;   // "%s\SATA_RecordSN.ini" of the root
  std::string m_strBinInfoFolder;  // "%s\BINInfo\" of the root
  std::string m_strPageFolder;     // page objects
  std::string m_strSNWork1;
  std::string m_strSNWork2;
  std::string m_strDriveSN;  // cleared at every "START"
  std::string m_strFailedRecordSN;
  std::string m_strReportBaseName;  // MAC_Address of PC_MAC_Address.txt, else the computer name
  std::string m_strBarCode;
  std::string m_strIdentifyText;
  std::string m_strTesterFwVer;  // "major.minor"
  std::string m_strTesterInfo;
  std::string m_strBootCodeVer = "0.0";
  uint8_t m_bBootCodeRunning = 0;
  uint8_t m_bMCodeRunning = 0;
  uint8_t m_bFlashCodeRunning = 0;
  uint8_t m_bRdtFwRunning = 0;
  uint32_t m_nFlashCount = 0;
  uint32_t m_nSystemInfoValue = 0;
  std::string m_strFlashIDText;
  std::string m_strFwName = "NA";
  std::string m_strBinHeader;
  uint8_t m_bBinHeader = 0;
  uint8_t m_bSecurityLock[2] = {};
  uint8_t m_bPreFormat = 0;
  std::string m_strPreFormatFailCE;
  uint8_t m_bSettingsPage = 0;  // set by the settings pages: power-on uses voltage 2
  uint32_t m_nThermalSensor = 0;
  uint8_t m_bThermalSensorExpected = 1;
  uint32_t m_nRdtTotalTestSeconds = 0;  // RDT total testing time (ReadRDTLog), 0 when not read
  uint32_t m_nDeviceKind = 0;
  uint32_t m_nGoodCardMark = 0;
  uint8_t m_bFlashIDScan = 0;
  std::string m_strIdleCurrentStat = "NoRecord";
  std::string m_strWRCurrentStat = "NoRecord";
  uint8_t m_bIdleCurrentStat = 0;
  uint8_t m_bWRCurrentStat = 0;
  uint8_t m_bThirdCurrentStat = 0;
  uint32_t m_nPowerOnDelay = 0;  // PowerOnDelayTime / 10
  std::string m_strBadBlockScan;
  uint8_t m_bAutoCapacity = 0;
  uint8_t* m_pInfoBlock = nullptr;   // 512 bytes
  uint8_t* m_pInfoBlock2 = nullptr;  // 512 bytes
  uint32_t m_nTestStation = 1;
  uint16_t m_wCEMap = 0;
  void* m_pBlockInfo1 = nullptr;  // malloc'ed by the scans, freed here
  void* m_pBlockInfo2 = nullptr;
  uint32_t m_bRdtInfoValid = 0;
  uint32_t m_bRdtInfoBit2 = 0;
  std::string m_strFlowText;
  uint8_t m_bRdtInfoState4 = 0;
  uint8_t m_bScanFlag = 0;
  uint8_t m_LastCmdBlock[16] = {};
  uint8_t* m_pWorkBuf1 = nullptr;  // 1024 bytes (run objects), 512 (page objects)
  uint32_t m_nWorkBuf1Size = 0;
  uint8_t* m_pWorkBuf2 = nullptr;      // 2048 bytes
  std::string* m_pStrArray = nullptr;  // 128 strings
  std::string m_StrArray[kStringArraySize];
  uint8_t m_CardState[16] = {};  // last card-detect reply; bytes 0-6 also the task file
  uint32_t m_nPort = 0;
  uint32_t m_nRunMode = 0;
  uint32_t m_nSlotNo = 0;
  CFileUtil* m_pFileUtil = nullptr;
  void* m_pMsgWnd = nullptr;
  CSataCmd* m_pSataCmd = nullptr;
  uint32_t m_nAutoCapacitySize = 0;
  std::unique_ptr<platform::DeviceHandle> m_hVolume;  // held from LockVolume to the unlock
  int64_t m_PowerResetStart = 0;
  int64_t m_PowerResetEnd = 0;
  double m_dPowerResetElapsed = 0.0;
  uint8_t m_bForcedToBoot = 0;

  // ---- State of firmware name, system information, identification, running code, eFuse --
  // System-information page (GetSystemInfo); byte offsets of the page in the comments.
  uint32_t m_nCECount = 0;          // 0x00, or the bits of m_wCEMap with dynamic CE
  uint32_t m_nMaxFlashNumber = 0;   // largest 0x00 seen
  uint32_t m_nSysInfo01 = 0;        // 0x01
  uint32_t m_nFlashLayoutCode = 0;  // 0x02 flash kind
  uint32_t m_nCENumberMode = 0;     // 0x02 as well, read by the scans as the channel mode
  uint32_t m_dwDDRSizeMB = 0;       // 1 << 0x03
  uint32_t m_nSysWord04A = 0;       // 0x04
  uint32_t m_nSysWord04B = 0;
  uint32_t m_nDiePerCE = 0;         // 0x06
  uint8_t m_bSysInfo07Bit1 = 0;     // 0x07 >> 1 != 0
  uint8_t m_bSysInfo07Bit2 = 0;     // 0x07 >> 2 != 0
  uint32_t m_dwSysInfo10 = 0;       // 0x10
  uint32_t m_nBlocksPerCE = 0;      // 0x1C
  uint32_t m_nTotalBlocks = 0;      // blocks per CE x CE count
  uint32_t m_nPageSectors = 0;      // 0x28
  uint32_t m_nSysInfo4A = 0;        // 0x4A
  uint32_t m_adwSysInfo5C[8] = {};  // 0x5C..0x7B
  int m_nDashVersion = 0;           // 0xC9-0xCA as a decimal number
  uint32_t m_nPlaneBlockCount = 0;  // 0xCC
  uint32_t m_nBlocksPerPlane = 0;   // 0xD0 block value A
  uint32_t m_dwBlockSizeValue = 0;  // 0xD4
  uint32_t m_dwBlockValueB = 0;     // 0xD8
  uint8_t m_bUniqueIDKindB = 0;     // 0xE1 bit 7 (with m_bUniqueIDKindB2)
  uint8_t m_bUniqueIDKindB2 = 0;
  uint8_t m_bUniqueIDKindC = 0;  // 0xDD bit 2
  uint8_t m_bUniqueIDKindA = 0;  // 0xDE bit 2
  uint8_t m_bUniqueIDKindD = 0;  // 0xDD bit 1
  uint8_t m_bFlashFamily2 = 0;   // 0xE2 bit 2
  uint8_t m_bFlashFamily4 = 0;   // 0xE2 bit 4
  uint8_t m_bFlashFamily6 = 0;   // 0xE2 bit 6: capacity not snapped
  uint8_t m_bSysInfoE3Bit2 = 0;
  uint8_t m_bTwoPlane = 0;   // 0xE4 bit 1
  uint8_t m_bFourPlane = 0;  // 0xE8 bit 7
  uint32_t m_nPlaneCount = 1;
  uint32_t m_nPlaneCount2 = 1;
  uint8_t m_bPageSize4K = 0;   // 0xE4 bit 2
  uint8_t m_bPageSize8K = 0;   // 0xE4 bit 3
  uint8_t m_bPageSize2K = 0;   // 0xE5 bit 6
  uint8_t m_bPageSize16K = 0;  // 0xE7 bit 5
  uint8_t m_bSysInfoE4Bit5 = 0;
  uint8_t m_bMLCFlash = 0;  // 0xE5 bit 3
  uint8_t m_bSLCFlash = 0;  // 0xE5 bit 4
  uint8_t m_bTLCFlash = 0;  // 0xE5 bit 5
  CellPage m_eCellPage = CellPage::kNone;
  uint8_t m_bFlashNotSupported = 0;  // 0xE6 bit 4
  uint8_t m_bSysInfoE7Bit0 = 0;
  uint8_t m_bSysInfoE7Bit7 = 0;
  uint8_t m_bSysInfoE8Bit0 = 0;
  uint8_t m_bSysInfoE8Bit6 = 0;
  uint8_t m_bDPSTable = 0;         // 0xE9 bit 0
  uint32_t m_dwErrorInfo = 0;      // 0xFC
  uint16_t m_wErrorID = 0;         // 0x100
  uint8_t m_bSysInfo136Clear = 0;  // 0x136 bit 0 is 0
  uint32_t m_dwDDRSectors = 0;     // 0x138
  uint32_t m_dwSysInfo148 = 0;
  uint32_t m_dwSysInfo14C = 0;
  uint64_t m_qwCEPresentMap = 0;   // 0x148..0x14F
  uint32_t m_nDieSizeCode = 0;     // 0x169 die size in GB
  uint32_t m_nMaxBadPerPlane = 0;  // 0x16A
  uint32_t m_nRdtLoopCount = 0;    // 0x16D
  uint32_t m_nRdtLoopCount2 = 0;
  uint32_t m_nRdtFastPageLoop = 0;  // 0x16E
  uint32_t m_nRdtLoopTotal = 0;
  uint32_t m_nSysInfo1D0 = 0;
  uint32_t m_nSysInfo1DA = 0;
  uint32_t m_nSysInfo1DB = 0;
  uint32_t m_PhysicalSize = 0;      // MiB, snapped to a power of two near one
  uint32_t m_dwSecondCapacity = 0;  // MiB
  uint8_t m_bFailedCE = 0;          // ErrorID 4 with failing CEs
  std::string m_strFailedCE;
  // IDENTIFY (GetIdentify). Sector counts keep all 48 bits.
  uint32_t m_nCylinders = 0;
  uint32_t m_nHeads = 0;
  uint32_t m_nSectorsPerTrack = 0;
  uint64_t m_LogicalSize_Sectors = 0;
  uint64_t m_CapacitySectors = 0;
  uint64_t m_nLogicalSizeMB = 0;
  uint32_t m_nSataGen = 0;
  uint8_t m_bDevSlpEnabled = 0;
  uint8_t m_bDevSlpSupported = 0;
  std::string m_strFWVersion;
  // Flash ID (GetFlashID).
  uint32_t m_dwFlashID[7] = {};
  std::string m_strFlashID;  // "%02x %02x %02x %02x %02x %02x %02x"
  uint32_t m_nFlashMakerCode = 0;
  uint32_t m_nFlashDeviceCode = 0;
  uint8_t m_bFlashIDAdjusted = 0;  // the ID was normalised
  // eFuse and IC version.
  uint32_t m_nCtrlIdY = 0;
  uint32_t m_nCtrlIdX = 0;
  uint32_t m_nWaferID = 0;
  uint32_t m_nLotID4 = 0;
  uint32_t m_nLotID3 = 0;
  uint32_t m_nLotID2 = 0;
  uint32_t m_nLotID1 = 0;
  uint32_t m_nTrimGoodDie = 0;
  uint8_t m_bICVersion1 = 0;  // IC known (versions 0 to 2)
  uint8_t m_bICVersion2 = 0;  // second model
  uint8_t m_bICVersion3 = 0;  // only cleared here
  int64_t m_dwStepEndClock = 0;
  double m_dStepSeconds = 0.0;
  // ---- end: state of firmware name, system information, identification, eFuse -----------

  // ---- State of the flash check, good-card mark, bad-block table and block-status map ------
  // m_pInfoBlock is the drive's info block as last read back (GetCardInfomation, CheckFlash,
  // ReadSecondSystemInfoPage; GoodCardMark marks it); m_pInfoBlock2 the record the station
  // built for the drive, which CheckCapacity compares it with.
  uint8_t m_abDriveInfoBlock[512] = {};          // page of ReadSecondSystemInfoPage
  uint8_t m_FlashIDTable[512] = {};              // scan-all copy: 64 entries of 8 ID bytes, by CE
  std::unique_ptr<uint8_t[]> m_pBlockStatusMap;  // one status byte per block (ReadBBT)
  uint32_t m_nBlockStatusMapSize = 0;            // bytes of m_pBlockStatusMap
  uint32_t m_bPhysicalCEIndex = 0;  // CE loops run over the 64 positions of m_qwCEPresentMap
  int64_t m_dwStepStartClock = 0;
  // ---- end: state of the flash check, good-card mark, BBT and block-status map -------------

  // ---- State of the bring-up, card scan, image check, PRAM download and current check ------
  uint8_t m_bDDRPresent = 0;         // BGA module with DRAM; cleared at every bring-up
  uint8_t m_bNewTester = 0;          // tester firmware major >= 3 and minor >= 3
  uint32_t m_nUSBGen = 0;            // tester page byte 256 (new testers)
  uint32_t m_nTesterSataGen = 0;     // tester page byte 257 (new testers)
  uint32_t m_nSataPowerOn = 0;       // tester page byte 258 (new testers)
  uint8_t m_bRdtStationCurrent = 0;  // set around the bring-up's current check
  uint32_t m_nScanMode = 0;          // read by the scans; reset by the bring-up
  int64_t m_BringUpStart = 0;
  int64_t m_BringUpEnd = 0;
  double m_dBringUpSeconds = 0.0;
  uint32_t m_dwPramCodeSize = 0;    // P of the last header checked
  uint32_t m_dwNormalCodeSize = 0;  // N of the last header checked
  uint8_t m_bFrameCode = 0;         // second byte of the last frame checked
  uint32_t m_nImageLength = 0;      // bytes of the image in m_pDataBufA
  int64_t m_clkIspStart = 0;
  int64_t m_clkIspEnd = 0;
  double m_dIspSeconds = 0.0;
  // ---- end: state of the bring-up, card scan, image check, PRAM download, current check ----
  // ---- Shared by several steps ------------------------------------------------------------
  // firmware/clock_level.cpp. The flash clock code of an MP or RDT run (notes to the report).
  uint32_t SetRDTClockLevel(bool rdt);
  // The flash interface mode (1 to 5) of an MP or RDT run.
  int GetEnableToggle2(bool rdt);
  void ApplyClockLevel(const char* clockKeyForm, const char* listKeyForm, int wanted,
                       uint32_t* code);
  uint8_t m_bFlashIDRule = 0;  // the flash-ID clock rule applies (B0KB flash)
  // Set by the flash-ID and controller-firmware check: the controller runs the special flash
  // firmware; read by the info-block writer.
  uint8_t m_bICFWIsSBRM07 = 0;
  // The bad-block table saved before a plane change (CopyBadBlockTable): its parameter record,
  // its bytes and whether it holds one.
  uint8_t m_BBTHeader[64] = {};
  std::unique_ptr<uint8_t[]> m_pBBTSave;
  uint32_t m_nBBTSaveSize = 0;
  uint8_t m_bBBTSaved = 0;
  // ---- end: shared by several steps --------------------------------------------------------

  // ---- Firmware into flash, flash check, erase all, flash-type table, info code, bin-type check (firmware/isp_flash.cpp, erase_all.cpp, flash_type_table.cpp, info_code.cpp; rdt/bin_type_check.cpp) ----
  // firmware/isp_flash.cpp. Programs the normal code of the MP (rdt false) or RDT image into
  // flash, reads it back, jumps to boot code and (unless shortRun) checks that the drive runs
  // flash code; a non-empty binType replaces the configured package entry. On false the failure
  // block has been written.
  bool IspToFlash(bool rdt, bool shortRun, std::string binType);
  // Compares the code in flash with the MP image's normal code; programs nothing. On false the
  // failure block has been written.
  bool VerifyFlashCode();
  // firmware/isp_pram.cpp. IspToPram of the MP image with the package entry given, untrimmed.
  bool IspMPBinCode(const std::string& type);
  // firmware/erase_all.cpp. Erases the flash (or runs the whole-flash job the type selects),
  // moving progress on by at most span from its position. On false the failure block has been
  // written.
  bool EraseAllBlock(uint8_t type, bool skipJump, ui::Control* progress, int span, bool polling);
  // firmware/flash_type_table.cpp. True when the configured MP bin type does not suit plane
  // digit plane (1 to 4).
  bool GetSecondBinType(uint32_t plane);
  // The first MP bin type of the settings' flash-type group that ends in plane; false (and
  // binType unchanged) when the group has none.
  bool GetPlaneMpBinType(uint32_t plane, std::string* binType);
  // Reads the system information and the bad-block table and keeps a copy of the table in
  // m_BBTHeader / m_pBBTSave / m_nBBTSaveSize / m_bBBTSaved.
  bool CopyBadBlockTable();
  // firmware/info_code.cpp. On false the failure block has been written, except after an
  // access-key failure.
  bool UpdateInfoCode();
  bool EraseIspCode();
  // rdt/bin_type_check.cpp. True when the configured bin type is the table's for the settings'
  // flash type and stage; otherwise one report line and false (no code set).
  bool CheckBinTypeTable(bool rdt);
  // Index of the first stage suffix name holds; 0 when none.
  uint32_t BinTypeStageIndex(const std::string& name);
  // Whether the drive runs its flash code, whatever the check reports.
  bool IsFlashCodeRunning();
  // ---- end: firmware into flash, flash check, erase all, flash-type table, info code, bin-type check ----

  // ---- Serial numbers, info-block writer, pre-format, RDT parameter block, clock levels (firmware/serial_number.cpp, info_block.cpp, pre_format.cpp, rdt_param_block.cpp, clock_level.cpp) ----
  // firmware/serial_number.cpp. Hands out the drive's serial number into m_strDriveSN and
  // record bytes 18-37 of m_pInfoBlock2 and, in run modes 1, 10 and 11 without getOnly, saves
  // the next one. Sets the code and message on failure; writes no failure block.
  bool GetSerialNumber(bool getOnly);
  // Copies a serial number (at most 20 characters) into record bytes 18-37 in pairs, swapped.
  void PutSerialIntoRecord(const std::string& serial);
  // firmware/info_block.cpp. Builds the record in m_pInfoBlock2 (or, with snPhaseOnly, only
  // hands out the serial number); rdtInfo is the drive's 64-byte run-information block or null.
  // On false the failure block has been written.
  bool WriteInfoBlock(bool snPhaseOnly, bool keepDriveIds, const uint8_t* rdtInfo,
                      bool useRdtInfo);
  // firmware/pre_format.cpp. The MP form sends m_pInfoBlock2 with the SMART area, the RDT form
  // the RDT parameter block; then the drive's result decides. On false the failure block has
  // been written.
  bool PreFormat(bool writeInfoBlock, ui::Control* progress, int step, bool rdtOption,
                 bool usePolling, uint16_t ceMap);
  // firmware/pre_format.cpp. The 1,024-byte MP block in m_pWorkBuf2 (record, SMART area); sets
  // the code and message when an outside SMART file is unusable.
  bool BuildPreFormatBlock();
  // firmware/rdt_param_block.cpp. The 512-byte RDT parameter block into block; sets the code
  // and message when a setting check fails.
  bool BuildRdtParamBlock(uint8_t* block, bool rdtOption, uint16_t ceMap);
  // rdt/block_info_file.cpp. The CEs of the slot's first RDT record in
  // "<program folder>\Configuration\Temp\#<slot>.bin" on which a plane's bad blocks pass half
  // of its blocks; false (mask unchanged) when none or no record.
  bool ReadBlockInfoFile(uint16_t* ceMask);
  // 4 on a four-plane flash, else 1.
  uint32_t UnitFactor() const { return m_bFourPlane ? 4u : 1u; }
  std::string m_strSerialCounter;  // the counter text, then the composed number
  // The timing-scan results the record and the RDT block copy are the scan's own fields
  // (ScanReadDelta, ScanWriteDelta, ScanBestDuty, m_dwFlashInterfaceScan, m_dwFlashClockScan).
  // Pre-format result: the failing result code (MP form) and the failure detail text.
  uint8_t m_bFailDetail = 0;
  std::string m_strFailDetail;
  // ---- end: serial numbers, info-block writer, pre-format, rdt parameter block, clock levels ----

  // ---- Bad-block scan, plane transform, debug information, result bins (flash/bad_block_scan.cpp, plane_transform.cpp, debug_info.cpp; rdt/result_bins.cpp) ----
  // flash/bad_block_scan.cpp, flash/bad_block_judgement.cpp. The flows' verdict on the flash:
  // counts the drive's table per CE, die and plane into the report and pBlockInfo (may be null),
  // then passes, fails naming the packages to replace, or picks the largest capacity the bad
  // blocks allow. bScanEarlyBad 1: scan form (early bad blocks); 0: read-back form with report
  // mode 0 (per plane with kinds), 1 (totals only), 2 (later bad per die), 3 (early bad per die).
  // pProgress may be null. On false the failure block has been written, except for the
  // failures of the table-parameter read, IDENTIFY and the key before the system information.
  bool ScanBadBlockAutoCapacity(uint8_t bScanEarlyBad, int nReportMode, ui::Control* pProgress,
                                int nProgressSpan, uint8_t bShowBlockAddress,
                                BlockInfoRecord* pBlockInfo, uint8_t bShowDriveInfo);
  struct BadBlockScanState;  // working state of one scan (flash/bad_block_scan_state.h)
  // The closing stage of the scan: pass, replacement list or capacity choice.
  bool JudgeBadBlockScan(BadBlockScanState& scan);
  // flash/plane_transform.cpp. The saved table (m_BBTHeader, m_pBBTSave) rebuilt for the plane
  // count of the target text's fourth character, written to the drive and made the current map.
  void TransformPlanes(const std::string& current, const std::string& target, uint8_t* rdtInfo,
                       const uint8_t* param);
  bool PreparePlaneTransform(const std::string& current, const std::string& target,
                             uint8_t* rdtInfo, uint8_t* spare);
  // savedMap holds the saved record's table length (and at most m_nBBTSaveSize bytes when it is
  // m_pBBTSave), newMap the new record's.
  bool TransformTable(const uint8_t* savedParam, const uint8_t* newParam, const uint8_t* savedMap,
                      uint8_t* newMap);
  bool IsOver4KBlocksPerPlane(std::string code);
  uint32_t GetDiePerCEByCode(std::string code);
  uint32_t GetDieTotalByCode(std::string code);
  uint32_t GetDieTotalByCodeLarge(std::string code);
  uint32_t GetDieTotalByCodeSmall(std::string code);
  // flash/debug_info.cpp. out holds sectors x 512 bytes.
  bool ReadDebugInfo(uint8_t* out, uint32_t sectors, uint8_t selector);
  // The flash unique ID of a CE into m_pDataBufB; true without a command on flash kinds that
  // have none.
  bool ReadUniqueID(uint8_t ce, uint16_t address, uint16_t length);
  // Fails a drive whose block 0 of die 0 of its first CE is early bad. param: the table's
  // parameter record when the caller holds the table, else null (the table is read).
  // *blockWritten tells whether a failure wrote the failure block.
  bool CheckFirstBlocksBad(const uint8_t* param, bool* blockWritten = nullptr);
  // rdt/result_bins.cpp. The capacity bin of every present CE as one text ("CE:Bin number*...").
  std::string GetRDTResultBins(const BlockInfoRecord& record);
  // The lookups of the position rule bounded by a map of mapBytes bytes (the other form uses
  // m_pBlockStatusMap's length); flash/block_status_map.cpp.
  bool TransformPlaneCore(uint32_t value, const uint8_t* param, uint8_t ce, uint8_t die,
                          uint8_t direction, uint32_t* result, uint32_t mapBytes);
  // Every (map index, block) position of one CE and die inside a map of mapBytes bytes.
  void ListBlockPositions(const uint8_t* param, uint8_t ce, uint8_t die, uint32_t mapBytes,
                          std::vector<std::pair<uint32_t, uint16_t>>* out);
  // Per-block status arrays of the scan (one u32 per block per CE) when m_bKeepBlockStatus.
  uint8_t m_bKeepBlockStatus = 0;
  std::vector<std::vector<uint32_t>> m_BlockStatusArrays;
  std::string m_strBadCountList;  // ",all/later" or ",early/NA" per CE
  uint32_t m_nTotalBadCount = 0;
  uint32_t m_nTotalLaterBadCount = 0;
  uint8_t m_bRDTFail = 0;
  std::string m_strRDTFailMark;  // the mark the flows show in the slot's cell
  uint32_t m_nErasePass = 0;     // set by the flows; below 2 the later-bad limit per CE is 1
  // ---- end: bad-block scan, plane transform, debug information, result bins ----

  // ---- Media and device tests, timing window scan (flash/burn_in.cpp, copy_compare.cpp, device_checks.cpp, security_erase.cpp, smart_reset_ddr.cpp, timing_window.cpp) ----

  // Every test writes its failure block itself and returns false at the first failure.
  // flash/burn_in.cpp. amount is GB (byCapacity) or a percentage of the drive; loops 0 is 1.
  // progress may be null; it gains share points in all.
  bool WriteReadBurnInTest(ui::Control* progress, int share, float amount, bool byCapacity,
                           unsigned loops);
  // length bytes from or to consecutive LBAs in 128-sector commands and a shorter last one;
  // 28-bit DMA, or 48-bit DMA with ext48. No report, no code set.
  bool WriteSectorsChunked(uint8_t* buffer, uint32_t length, uint64_t lba, bool ext48);
  bool ReadSectorsChunked(uint8_t* buffer, uint32_t length, uint64_t lba, bool ext48);
  // flash/copy_compare.cpp
  bool CopyCompareTestDMA(ui::Control* progress, int share);
  bool CopyCompareTestPIO(ui::Control* progress, int share);
  // The end both copy-compare forms share: flush, the voltage back, the time taken in the OK line
  // (okFormat takes the seconds).
  bool FinishCopyCompare(int64_t started, const char* okFormat);
  // flash/device_checks.cpp
  bool CheckThermalSensor();
  // Probes sensor positions 0 to 2 and holds the finding against Put_Thermal_Sensor; the
  // position found goes to m_nThermalSensor. No flow calls it.
  bool DetectThermalSensor();
  bool CheckSmartReturnStatus();
  bool CheckDEVSLP();
  // flash/security_erase.cpp
  bool SecurityEraseTest();
  // flash/smart_reset_ddr.cpp. onlySize: return right after the size comparison.
  bool ResetSmart();
  bool SDRWriteReadTest(ui::Control* progress, int share, bool onlySize);
  // flash/timing_window.cpp
  bool ScanWindow();
  // mode 0 writes value to the register, 1 reads it into bytes 4-7 of m_RegBuf; other modes do
  // nothing. Writes the failure block of its own failures.
  bool ReadWriteReg(uint32_t mode, uint32_t address, uint32_t value, uint32_t length);
  // System-information bytes 0xF4, 0xF5, 0x148 and 0x149 into the fields below.
  bool ReadChannelCeMapping();

  // Building blocks the burn-in and copy-compare tests share (flash/burn_in.cpp).
  enum class MediaCommand : uint8_t { kDma28, kDmaExt, kDmaExt16, kPio28, kPioExt };
  // The 16-bit-count DMA on a SATA III tester unless 48-bit commands are disabled, else DMA EXT
  // above LBA 0xF000000 and 28-bit DMA below; the PIO choice likewise with READ/WRITE SECTORS.
  MediaCommand ChooseDmaCommand(uint64_t lba, bool disable48) const;
  MediaCommand ChoosePioCommand(uint64_t lba, bool disable48) const;
  bool MediaTransfer(MediaCommand command, bool write, uint8_t* buffer, uint32_t sectors,
                     uint64_t lba);
  // Sectors per command: 128, 2048 with USB3 transfers, or Write_Read BurnIn SC (at most 4096).
  uint32_t MediaTransferUnit();
  // One 1024-sector 16-bit-count write at lba; success sets m_bUsb3Transfer.
  void ProbeUsb3(uint64_t lba, bool disable48);
  // Sets the test voltage (restore: code 1); false with the failure block written.
  bool ApplyTestVoltage(bool restore);
  enum class ChunkResult : uint8_t { kOk, kReadFailed, kCompareFailed, kClearFailed };
  // Reads sectors at lba into the cleared read buffer, compares them with the write buffer and,
  // with clear, writes zeros back.
  ChunkResult ReadCompareClear(MediaCommand read, MediaCommand write, uint32_t sectors,
                               uint64_t lba, bool clear);
  // Pseudo-random bytes from a generator seeded with the current time.
  static void FillRandom(uint8_t* buffer, uint32_t bytes);
  // Adds points to the progress bar (may be null).
  static void AdvanceProgress(ui::Control* progress, int points);
  // Sets the code and message and writes the failure block; false.
  bool FailWithReport(const char* code, const std::string& message);
  // A called step failed: its code with every 'x' made `letter`, then the failure block; false.
  bool FailCalledStep(char letter);

  uint8_t m_bUsb3Transfer = 0;      // 1024-sector transfers work on this tester
  uint8_t m_bWRCurrentPending = 0;  // the DMA copy-compare cleared the current record
  uint8_t m_RegBuf[512] = {};       // register transfers of ReadWriteReg
  uint8_t m_CmdBuf[512] = {};       // address transfer of a register read
  // Timing window scan. Window table: per duty code, ((channel x banks + bank) x dies + die) x 4
  // + item (0 read min, 1 read max, 2 write min, 3 write max).
  static constexpr uint32_t kDutyCodes = 16;
  uint32_t ScanWindowTable[kDutyCodes][512] = {};
  uint32_t ScanReadCentre[kDutyCodes][4] = {};
  uint32_t ScanWriteCentre[kDutyCodes][4] = {};
  uint32_t ScanBestDuty[2] = {};  // best duty code of channel 0 and channel 1
  // Delay offsets from the current settings, sign and magnitude: bit 15 negative.
  uint32_t ScanReadDelta[2] = {};
  uint32_t ScanWriteDelta[2] = {};
  uint32_t ScanChannelMapping[2] = {};  // system-information bytes 0x148, 0x149
  uint32_t m_dwFlashInterfaceScan = 0;  // system-information byte 0xF4
  uint32_t m_dwFlashClockScan = 0;      // byte 0xF5
  std::string ScanSummary;              // appended to the drive's pass line

  // ---- end: media and device tests, timing window scan ----

  // ---- RDT read-out (rdt/) ----
  // rdt/rdt_log_reader.cpp. Reads back the logs the drive's RDT firmware kept during its burn-in,
  // writes them to the slot report and (saveCsv) the RDT CSV files under the root's "RDT"
  // folder, and judges them. progress is the slot's bar (null moves nothing); rdtInfoOut (64
  // bytes) and blockInfoOut (zeroed by the caller) may be null. runStateOnly only checks that
  // the drive runs its RDT firmware. On false the code and message are set and, except where a
  // phase says otherwise, the failure block is written.
  bool ReadRDTLog(bool saveCsv, uint32_t reserved, ui::Control* progress, int progressSpan,
                  bool onlyDram, bool runStateOnly, uint8_t* rdtInfoOut,
                  BlockInfoRecord* blockInfoOut, bool keepOnJudgeFail);
  // rdt/rdt_ecc.cpp. Histogram per CE and die (TLC only), mode, mean and median of the
  // over-threshold bit counts; values is sorted in place and holds at least one value.
  void WriteRDTEccStatistics(bool slc, const std::vector<int32_t> (*perCeDie)[8],
                             std::vector<int32_t>* values);
  // The phases of the read-out, one file each; false ends the read-out.
  bool RdtRunState(RdtReadOut& r, bool runStateOnly);  // rdt/rdt_run_state.cpp
  bool RdtTemperatureLog(RdtReadOut& r);               // rdt/rdt_temperature_log.cpp
  bool RdtInfoRecord(RdtReadOut& r);                   // rdt/rdt_info_record.cpp
  void RdtLimits(RdtReadOut& r);                       // rdt/rdt_limits.cpp
  bool RdtSpecialLog(RdtReadOut& r);                   // rdt/rdt_special_log.cpp
  bool RdtBadBlockLog(RdtReadOut& r);                  // rdt/rdt_bad_block_log.cpp
  bool RdtJudgement(RdtReadOut& r);                    // rdt/rdt_judgement.cpp
  bool RdtSdrLog(RdtReadOut& r);                       // rdt/rdt_sdr_log.cpp
  bool RdtCompletion(RdtReadOut& r);                   // rdt/rdt_sdr_log.cpp
  // rdt/rdt_log_reader.cpp. Reads `sectors` of one log in pieces of 128 sectors, each after the
  // access key (lastVerify: the key's check flag for a last, shorter piece); read(buffer,
  // first sector, count) sends one piece. False with the key's failure, or readFailMessage.
  template <typename Read>
  bool RdtReadLogPieces(uint64_t sectors, std::vector<uint8_t>* log, bool lastVerify,
                        const char* readFailMessage, Read read);
  // Sets the code and message and writes the failure block; false.
  bool RdtFail(const char* code, const std::string& message);
  // A drive-core step failed: its "x" becomes "T", then the failure block; false.
  bool RdtFailFromCore();
  // Raises the bar by progressSpan / 4.
  void RdtAdvanceProgress(const RdtReadOut& r);

  uint32_t m_nRDTResultCode = 0;  // byte 4 of the RDT info record, 0 when none was found
  uint32_t m_nRDTTotalLoop = 0;   // of the bad-block log records
  uint32_t m_nRDTRunLoop = 0;
  uint32_t m_nSpecialLogSectors = 0;
  uint32_t m_SLCLaterBadPerPlane[32][4][4] = {};  // [CE][channel][plane]
  uint8_t m_bRDTBinSet = 0;
  std::string m_strRDTBin;
  std::string m_strSelfBurnInSN;
  // ---- end: rdt read-out ----

  // ---- Bad-block list file, 3rd table, report dumps (flash/bad_block_file.cpp, third_bbt.cpp; rdt/) ----
  // flash/bad_block_file.cpp. The readable list file of m_pBlockStatusMap: fourteen sections of
  // block numbers per CE and die, then the RDT information and parameter records (64 bytes
  // each) as hexadecimal bytes. A failed save sets "A_x08", shows a message box and keeps the
  // old file; no report line, no failure block.
  bool SaveBadBlockFile(const std::string& path, uint32_t ceCount, const uint8_t* param,
                        const uint8_t* rdtInfo);
  // ORs the listed classes into target (targetSize bytes; nothing is marked past it). True also
  // when the file is missing; never fails.
  bool LoadBadBlockFile(const std::string& path, uint8_t* target, uint32_t targetSize,
                        const uint8_t* param);
  // Fill out64 from the file's "[RDT Info]" or "[BBT Parameter]" section; left as it was when
  // the section is missing. Always true.
  bool LoadRDTInfoFromFile(const std::string& path, uint8_t* out64);
  bool LoadBBTParamFromFile(const std::string& path, uint8_t* out64);
  // flash/third_bbt.cpp. The per-CE table in 512-byte records of 500 blocks each, kept on the
  // drive with the complement of every record after it. The raw forms move `records` records of
  // one CE selector.
  bool Read3rdBBTRaw(uint8_t* out, uint32_t records, uint8_t selector);
  bool Write3rdBBTRaw(const uint8_t* records, uint32_t count, uint8_t selector);
  // Marks the bad blocks of every CE in target (as long as the parameter record's table, cleared
  // by the caller) and keeps the raw records of all CEs in m_pRaw3rdBbt; *rawSize receives its
  // length. The third argument carries nothing.
  bool Read3rdBBT(uint8_t* target, const uint8_t* param, void* spare, uint32_t* rawSize);
  // Builds the records from m_pBlockStatusMap and writes them, CE by CE.
  bool Write3rdBBT(const uint8_t* param);
  // flash/block_status_map.cpp. Map index of (CE, die, row, plane) by the position rule; false
  // when the CE has no blocks.
  bool BlockStatusIndex(const uint8_t* param, uint8_t ce, uint8_t die, uint32_t row,
                        uint32_t plane, uint64_t* index);
  // rdt/bb_count_summary.cpp. The "*"-separated bad-block summary of the result line, from the
  // drive's table (fromRecord false) or a block-information record; "" without its inputs.
  std::string WriteBadBlockCounts(uint32_t flags, bool fromRecord,
                                  const struct BlockInfoRecord* record,
                                  const uint8_t* rdtInfo);
  // rdt/settings_report.cpp. Copies the run's settings into the slot report; cannot fail.
  void WriteSettingsReport();
  // rdt/flash_id_check.cpp. Finds the configured flash under the mask, records its ID and
  // checks that the controller firmware suits it; the callers report a false result.
  bool CheckFlashID();
  // rdt/info_block_dump.cpp. The 512-byte info-block record field by field into the report.
  void WriteInfoBlockReport(const uint8_t* record);
  // rdt/smart_id_list.cpp. One report line per SMART attribute of the 512-byte table; returns
  // the summary "Smart ID*..." for the slot's cell.
  std::string WriteSmartIDs(const uint8_t* smart512);
  // Raw records of the last Read3rdBBT: 16 CEs x records x 512 bytes, CE c at c x records x 512.
  std::unique_ptr<uint8_t[]> m_pRaw3rdBbt;
  uint32_t m_nRaw3rdBbtSize = 0;
  // ---- end: bad-block list file, 3rd table, report dumps ----

  // ---- Parameter-file path, RDT-information copy (firmware/ini_file_path.cpp) ----
  // IniFilePath of RUZeriSetting.ini "General Info", trimmed: the parameter file the settings
  // were taken from. The flag is not used. False (out empty) when the key is empty.
  bool GetIniFilePath(std::string* out, bool flag);
  // The drive's RDT information as the MP flow last handed it over for a plane change.
  uint8_t m_abRdtInfoCopy[64] = {};
  // ---- end: parameter-file path, RDT-information copy ----

 private:
  void AllocateBuffers(uint32_t workBuffer1Size);
  void ApplyLogFileNames();
  // Sets the code and the message of a failure.
  void Fail(const char* code, const std::string& message);
  // Waits up to `seconds` for the card to come back after a power reset; a failure or a timeout
  // is set (and written when writeFail).
  bool WaitResetReady(int seconds, bool writeFail);
  // Takes the firmware name from the page just read (IDENTIFY words 23-26 in U2A mode, else the
  // vendor page's first 8 bytes) into m_strFwName and clears the running-code flags.
  std::string TakeFirmwareName(const uint8_t* page);
  std::string ReportLine(const std::string& text, bool plain) const;
  void WriteReportTo(const std::string& path, const std::string& text, bool plain,
                     bool clearSerial);
  bool m_bAllocFailed = false;
};
