// The info-block record: the 512-byte sector in which the drive's firmware keeps its identity
// and configuration. Little-endian fields, no padding; text fields in drive string order (each
// pair of characters swapped, blank padded) unless noted.
//
//   0   6  vendor mark "Kestro"          100  4  user capacity in sectors
//   7  11  flash drive, pad drives        107  2  flash interface, flash clock
//   18 20  serial number                  136  4  SLC cache size in 4-KB units
//   38 40  model number                   140 62  identify words 129-159
//   78  9  firmware-name switch and name  308 10  timing-scan results
//   401 64 run-information block          465 47  the production program's marks
#pragma once
#include <cstddef>
#include <cstdint>

struct InfoBlockRecord {
  static constexpr size_t kSize = 512;
  static constexpr size_t u8bKestroInfoMark = 0;  // 6
  static constexpr size_t ubSetFlashDrive = 7;
  static constexpr size_t ubDrivingEnable = 8;
  static constexpr size_t ubALEPads = 9;
  static constexpr size_t ubCLEPads = 10;
  static constexpr size_t ubnWEPads = 11;
  static constexpr size_t ubnREPads = 12;
  static constexpr size_t ubFRDYPads = 13;
  static constexpr size_t ubnWPPads = 14;
  static constexpr size_t ubDQSPads = 15;
  static constexpr size_t ubDataPads = 16;
  static constexpr size_t ubnCEPads = 17;
  static constexpr size_t ubSerialNumber = 18;  // 20
  static constexpr size_t ubModelNumber = 38;   // 40
  static constexpr size_t ubFWVersionEnable = 78;
  static constexpr size_t ubFWVersion = 79;  // 8
  static constexpr size_t ubCustomer = 87;
  static constexpr size_t ubWWNSupport = 88;
  static constexpr size_t ubCENumber = 89;
  static constexpr size_t uwWWN = 90;  // 4 words
  static constexpr size_t ubFormFactor = 98;
  static constexpr size_t ulSSDSize_LBA = 100;
  static constexpr size_t ubFlashInterface = 107;
  static constexpr size_t ubFlashClk = 108;
  static constexpr size_t ubThermalSensorMode = 109;
  static constexpr size_t ubDEVSLPSupport = 110;
  static constexpr size_t ubNCQSupport = 111;
  static constexpr size_t ub48BitCmdSupport = 112;
  static constexpr size_t ubXferModeEnable = 113;
  static constexpr size_t ubMultiDMAMode = 114;  // 2
  static constexpr size_t ubUltraDMAMode = 116;  // 2
  static constexpr size_t ubUltraMLCEnable = 118;
  static constexpr size_t ulMaxPECycle_D3 = 120;
  static constexpr size_t ulSLCPoolSizeIn4KEntry = 136;
  static constexpr size_t uwIDW129_159 = 140;  // 31 words
  static constexpr size_t ubIDW129_159Enable = 202;
  static constexpr size_t ubSLCPoolEnable = 203;
  static constexpr size_t ubSSC_Enable = 204;
  static constexpr size_t ubHIPMSupport = 205;
  static constexpr size_t ubDIPMSupport = 206;
  static constexpr size_t ubAPSSupport = 207;
  static constexpr size_t ulTimeToDoBG_Clean = 212;
  static constexpr size_t ulTimeToDoBG_Copy = 216;
  static constexpr size_t ubTimeToDoBGEnable = 220;
  static constexpr size_t ubSwiftFlushEnable = 221;
  static constexpr size_t uwPMASetting = 222;
  static constexpr size_t ubNoPWICEnable = 224;
  static constexpr size_t ubPadODTEnable = 237;
  static constexpr size_t ubPadODT = 238;
  static constexpr size_t ulMaxPECycle_D1 = 256;
  static constexpr size_t ubSetFlashODT = 263;
  static constexpr size_t ubSerialNumber_Customer = 270;  // 20
  static constexpr size_t uwSLCPool_PE_Threshold = 290;
  static constexpr size_t uwReadSDLLOffsetCH0 = 308;
  static constexpr size_t uwReadSDLLOffsetCH1 = 310;
  static constexpr size_t uwProgramSDLLOffsetCH0 = 312;
  static constexpr size_t uwProgramSDLLOffsetCH1 = 314;
  static constexpr size_t ubFlashInterface_Scan = 316;
  static constexpr size_t ubFlashClock_Scan = 317;
  static constexpr size_t ubREBDuty = 386;  // 2
  static constexpr size_t MpInfo = 401;     // 64, RunInfoBlock
  static constexpr size_t ubAP_APVer1 = 465;
  static constexpr size_t ubAP_APVer2 = 466;
  static constexpr size_t ubAP_ProgramDate = 467;   // 3, inside ubAP_Reserved1
  static constexpr size_t ubAP_SpecialFlash = 470;  // bits 0-1
  static constexpr size_t ubAP_ScanMaxBad = 475;
  static constexpr size_t ubAP_WO = 476;        // 16, plain order
  static constexpr size_t ubAP_RDTFWVer = 492;  // 8
  static constexpr size_t ubAP_ToolID = 500;
  static constexpr size_t ubAP_APVer = 501;        // 5
  static constexpr size_t ubAP_CurrentDate = 506;  // 3
  static constexpr size_t ubAP_IndustrialSpecification = 510;
  static constexpr size_t ubAP_GoodMark = 511;
};

// The run-information block at InfoBlockRecord::MpInfo (offsets within the block). A block the
// drive's own test wrote starts with "ZNRT".
//
//   0  4 signature      12 2 flags (bit 0 erase check, 1 dynamic CE, 2 two-pass, 3 trim)
//   15 4 run word: bits 0-2 write clock, 3 clock enable, 4-7 board, 8-15 user type,
//        21 SMART C7 reset, 22 C4 reset, 23 01 reset, 24-25 performance 1 and 2,
//        26 C4 re-initialisation, 27-28 write sequence, 29 header set-feature
//   19 2 CE bitmap      24-26 fixed, maximum, minimum temperature
//   27 1 bits 2-4 bad-block threshold, 5-7 SLC mark-bad limit
//   44 2 CE bitmap for the bad-block status   46 1 factory code
struct RunInfoBlock {
  static constexpr size_t kSize = 64;
  static constexpr size_t Signature = 0;
  static constexpr size_t Flags = 12;
  static constexpr size_t RunWord = 15;
  static constexpr size_t CEBitMap = 19;
  static constexpr size_t RUN_FixTemperature = 24;
  static constexpr size_t RUN_MaxTemperature = 25;
  static constexpr size_t RUN_MinTemperature = 26;
  static constexpr size_t Thresholds = 27;
  static constexpr size_t CEBitMapForBBStatus = 44;
  static constexpr size_t FactoryCode = 46;
};

// The record every build starts from: zeros except the vendor mark, pad drives 0x0C, blank
// serial numbers, a placeholder model text and WWN word 0x5000.
const uint8_t* InfoBlockTemplate();

// Packs a date and time as the record keeps it: year digit and month in the first byte, then a
// word of day, hour (low 5 bits) and minute.
void PackInfoBlockDate(uint8_t* out3, int year, int month, int day, int hour, int minute);

// Copies text into a field in drive string order: byte i holds character i + 1 and byte i + 1
// character i; a missing partner character writes fill. At most `width` bytes are written.
void PutDriveString(uint8_t* field, size_t width, const char* text, size_t length, uint8_t fill);
