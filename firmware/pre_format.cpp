// The pre-format: the drive's firmware formats the flash from a block the station sends. The MP
// form sends the info-block record with the SMART set-up (1,024 bytes), the RDT form the RDT
// parameter block (512 bytes); the drive's result record decides, and a drive with a DPS flash
// then gets its DPS table in info block 3.
//
// Result record (first 16 of 512 bytes): 0 result code (0xFF pass), 2-5 bit counts of the CE,
// die, block and page fields of a fail address, 6-7 failing CEs, 8 and 12 fail addresses
// (0xFFFFFFFF none). An address holds the page in its lowest bits, then block, die and CE.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "device/route_state.h"
#include "device/sata_cmd.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "drive/step_letter.h"
#include "firmware/dps_tables.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/format.h"

namespace {

constexpr size_t kSmartEntrySize = 16;
constexpr size_t kSmartSlots = 32;
constexpr size_t kSmartArea = 512;

// SMART attribute catalogue: ID and bytes 1, 2, 8, 9 of its 16-byte entry (bytes 3-7 and
// 10-15 zero, except C2 whose bytes 5 and 7 are 03).
struct SmartEntry {
  uint8_t id, b1, b2, b8, b9;
};
constexpr SmartEntry kCatalogue[] = {
    {0x01, 0x32, 0x0B, 0x00, 0x01}, {0x02, 0x32, 0x05, 0x01, 0x00}, {0x03, 0x32, 0x07, 0x01, 0x00},
    {0x05, 0x32, 0x13, 0x02, 0x03}, {0x07, 0x32, 0x0B, 0x01, 0x00}, {0x08, 0x32, 0x05, 0x01, 0x00},
    {0x09, 0x00, 0x12, 0x00, 0x06}, {0x0A, 0x32, 0x13, 0x01, 0x00}, {0x0C, 0x00, 0x12, 0x07, 0x06},
    {0x0E, 0x00, 0x12, 0x00, 0x07}, {0x0F, 0x00, 0x12, 0x01, 0x07}, {0x10, 0x00, 0x12, 0x04, 0x03},
    {0x11, 0x00, 0x12, 0x06, 0x03}, {0x64, 0x00, 0x12, 0x00, 0x02}, {0x90, 0x00, 0x00, 0x00, 0xF0},
    {0x91, 0x00, 0x00, 0x01, 0xF0}, {0x92, 0x00, 0x00, 0x10, 0xF0}, {0x93, 0x00, 0x00, 0x11, 0xF0},
    {0x94, 0x00, 0x00, 0x12, 0xF0}, {0xA0, 0x00, 0x00, 0x14, 0xF0}, {0xA1, 0x00, 0x12, 0x05, 0x03},
    {0xA2, 0x00, 0x12, 0x10, 0x03}, {0xA3, 0x32, 0x03, 0x01, 0x03}, {0xA4, 0x00, 0x00, 0x0C, 0x02},
    {0xA5, 0x00, 0x00, 0x01, 0x02}, {0xA6, 0x00, 0x00, 0x0B, 0x02}, {0xA7, 0x00, 0x00, 0x02, 0x02},
    {0xA8, 0x00, 0x12, 0x03, 0x01}, {0xA9, 0x00, 0x00, 0x0B, 0x03}, {0xAA, 0x0A, 0x03, 0x00, 0x03},
    {0xAB, 0x00, 0x12, 0x01, 0x05}, {0xAC, 0x00, 0x12, 0x02, 0x05}, {0xAD, 0x00, 0x22, 0x02, 0x07},
    {0xAE, 0x00, 0x12, 0x08, 0x06}, {0xAF, 0x0A, 0x12, 0x02, 0x02}, {0xB0, 0x00, 0x00, 0x02, 0x03},
    {0xB1, 0x00, 0x00, 0x02, 0x02}, {0xB5, 0x00, 0x12, 0x01, 0x05}, {0xB7, 0x00, 0x00, 0x0B, 0x02},
    {0xBB, 0x00, 0x12, 0x02, 0x01}, {0xC0, 0x00, 0x12, 0x08, 0x06}, {0xC2, 0x00, 0x23, 0x00, 0x08},
    {0xC3, 0x32, 0x0B, 0x00, 0x01}, {0xC4, 0x00, 0x00, 0x02, 0x03}, {0xC5, 0x00, 0x32, 0x01, 0x00},
    {0xC6, 0x00, 0x12, 0x01, 0x00}, {0xC7, 0x32, 0x0B, 0x04, 0x01}, {0xCA, 0x32, 0x12, 0x09, 0x02},
    {0xE0, 0x00, 0x00, 0x2C, 0x02}, {0xE1, 0x00, 0x00, 0x21, 0x02}, {0xE2, 0x00, 0x00, 0x2B, 0x02},
    {0xE3, 0x00, 0x00, 0x22, 0x02}, {0xE4, 0x00, 0x00, 0x40, 0x02}, {0xE5, 0x00, 0x00, 0x41, 0x02},
    {0xE7, 0x00, 0x13, 0x0A, 0x02}, {0xE8, 0x00, 0x13, 0x00, 0x05}, {0xE9, 0x00, 0x13, 0x11, 0x04},
    {0xEA, 0x00, 0x0B, 0x30, 0x04}, {0xEB, 0x00, 0x0B, 0x10, 0x04}, {0xF0, 0x32, 0x13, 0x01, 0x00},
    {0xF1, 0x00, 0x12, 0x03, 0x04}, {0xF2, 0x00, 0x12, 0x23, 0x04}, {0xF3, 0x00, 0x12, 0x02, 0x00},
    {0xF4, 0x00, 0x00, 0x02, 0x02}, {0xF5, 0x00, 0x00, 0x13, 0x04}, {0xF6, 0x00, 0x00, 0x43, 0x04},
    {0xF7, 0x00, 0x12, 0x04, 0x07}, {0xF8, 0x00, 0x12, 0x05, 0x07}, {0xFC, 0x00, 0x00, 0x06, 0x07},
    {0xFE, 0x00, 0x00, 0x04, 0x01}, {0xFF, 0x00, 0x00, 0x02, 0x02}};
static_assert(sizeof kCatalogue / sizeof kCatalogue[0] == 71);

constexpr uint8_t kDefaultSet[] = {0x01, 0x05, 0x09, 0x0C, 0xA0, 0xA1, 0xA3, 0xA4, 0xA5, 0xA6,
                                   0xA7, 0xAC, 0xAD, 0xC0, 0xC2, 0xC4, 0xC6, 0xC7, 0xF1, 0xF2};

// Writes the catalogue entry of id into a 16-byte slot; false (slot left alone) when unknown.
bool PutCatalogueEntry(uint8_t id, uint8_t* slot) {
  for (const SmartEntry& e : kCatalogue) {
    if (e.id != id) continue;
    std::memset(slot, 0, kSmartEntrySize);
    slot[0] = e.id;
    slot[1] = e.b1;
    slot[2] = e.b2;
    slot[8] = e.b8;
    slot[9] = e.b9;
    if (id == 0xC2) slot[5] = slot[7] = 0x03;
    return true;
  }
  return false;
}

// The first of slots 0 to 29 whose ID byte is id, or -1.
int FindSlot(const uint8_t* area, uint8_t id) {
  for (int i = 0; i < 30; ++i) {
    if (area[i * kSmartEntrySize] == id) return i;
  }
  return -1;
}

uint32_t Get32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// The next `bits` bits of an address; counts from the drive are bounded to the 32-bit word.
uint32_t TakeBits(uint32_t* address, uint32_t bits) {
  if (bits >= 32) {
    uint32_t all = *address;
    *address = 0;
    return all;
  }
  uint32_t value = *address & ((1u << bits) - 1);
  *address >>= bits;
  return value;
}

int ParamInt(const char* key) { return driveini::ReadInt(g_ParamIniPath, "Options", key, 0); }

}  // namespace

bool CSlotWorker::BuildPreFormatBlock() {
  uint8_t* block = m_pWorkBuf2;
  std::memset(block, 0, 1024);
  std::memcpy(block, m_pInfoBlock2, kInfoBlockSize);
  uint8_t* area = block + 512;

  int f5Slot = -1, f6Slot = -1;
  std::string ids =
      driveini::ReadTrimmed(kRUZeriSettingPath, "General Info", "SmartIDArray", "", 260);
  if (!ids.empty() && ids != "0") {
    WriteReport(Format("Smart ID Array: %s", ids.c_str()), true);
    std::vector<uint8_t> sorted;
    for (const std::string& t : platform::ListTokens(ids)) {
      sorted.push_back(static_cast<uint8_t>(std::strtoul(t.c_str(), nullptr, 16)));
    }
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < sorted.size() && i < kSmartSlots; ++i) {
      if (!PutCatalogueEntry(sorted[i], area + i * kSmartEntrySize)) continue;
      if (sorted[i] == 0xF5) f5Slot = static_cast<int>(i);
      if (sorted[i] == 0xF6) f6Slot = static_cast<int>(i);
    }
  } else {
    for (size_t i = 0; i < sizeof kDefaultSet; ++i) {
      PutCatalogueEntry(kDefaultSet[i], area + i * kSmartEntrySize);
    }
  }
  if (ParamInt("DisableSmartB7") == 1) {
    int slot = FindSlot(area, 0xB7);
    if (slot >= 0) std::memset(area + slot * kSmartEntrySize, 0, kSmartEntrySize);
  }
  if (ParamInt("EnableSmartB7") == 1) {
    int slot = FindSlot(area, 0x00);
    if (slot >= 0) PutCatalogueEntry(0xB7, area + slot * kSmartEntrySize);
  }
  if (ParamInt("DisableSmartC2") == 1) {
    int slot = FindSlot(area, 0xC2);
    if (slot >= 0) std::memset(area + slot * kSmartEntrySize, 0, kSmartEntrySize);
  }
  if (ParamInt("SwapF5F6") == 1 && f5Slot >= 0 && f6Slot >= 0) {
    area[f5Slot * kSmartEntrySize] = 0xF6;
    area[f6Slot * kSmartEntrySize] = 0xF5;
  }
  for (int i = 0; i < static_cast<int>(kSmartArea); ++i) {
    std::string v =
        driveini::ReadTrimmed(g_ParamIniPath, "Smart_Array", Format("Byte_%i", i).c_str(), "", 5);
    // Two hexadecimal digits: what follows them is not part of the byte.
    if (!v.empty()) {
      area[i] = static_cast<uint8_t>(std::strtoul(v.substr(0, 2).c_str(), nullptr, 16));
    }
  }
  std::string file =
      driveini::ReadTrimmed(g_ParamIniPath, "Smart_Array", "Smart_FileName", "", 250);
  if (!file.empty()) {
    std::FILE* f = platform::OpenFile(file, "rb");
    if (f == nullptr) {
      Fail("S_xMA", Format("Load Outside Smart Array File: %s failed!!!", file.c_str()));
      return false;
    }
    uint8_t content[kSmartArea + 1];
    size_t n = std::fread(content, 1, sizeof content, f);
    std::fclose(f);
    uint64_t length = n;
    platform::GetFileSize(file, &length);
    if (length != kSmartArea || n != kSmartArea) {
      Fail("S_xMB", Format("Smart Array File Size != 512 (%d) !!!", static_cast<int>(length)));
      return false;
    }
    std::memcpy(area, content, kSmartArea);
    WriteReport(Format("Modify Smart Array: from OutSide File %s", file.c_str()), true);
  }
  return true;
}

bool CSlotWorker::PreFormat(bool writeInfoBlock, ui::Control* /*progress*/, int /*step*/,
                            bool rdtOption, bool usePolling, uint16_t ceMap) {
  if (!BuffersReady()) {
    WriteErrorReport();
    return false;
  }
  auto fail = [&](const std::string& message) {
    m_strErrorMsg = message;
    WriteErrorReport();
    return false;
  };
  auto keyFailed = [&](const char* message) {
    ReplaceStepLetter(m_strErrorCode, 'H');
    return fail(message);
  };
  auto openKey = [&]() {
    if (SetAPKey(true, 300)) return true;
    if (gbU2AMode == 0) PowerResetTester(false, m_bDevSlp != 0);
    platform::Sleep(200);
    return SetAPKey(true, 300);
  };

  WriteReport("Do PreFormat:", true);
  int64_t start = platform::ProgramClock();
  if (!openKey()) return keyFailed("Issue AP_Key Failed before PreFormat !!!");

  bool built =
      writeInfoBlock ? BuildPreFormatBlock() : BuildRdtParamBlock(m_pWorkBuf2, rdtOption, ceMap);
  if (!built) {
    WriteErrorReport();
    return false;
  }
  m_pSataCmd->PreFormat(m_pWorkBuf2, writeInfoBlock ? 1 : 2, usePolling);

  if (!SetAPKey(true, 300)) {
    return keyFailed("Issue AP_Key Failed before Read PreFormat fail result !!!");
  }
  uint8_t result[512] = {};
  m_pSataCmd->ReadPreFormatResult(result);
  uint8_t code = result[0];
  WriteReport(Format("     - PreFormat ResultCode:%d", code), true);
  auto elapsed = [&]() {
    m_clkIspEnd = platform::ProgramClock();
    m_dIspSeconds = static_cast<double>(m_clkIspEnd - start) / 1000.0;
  };

  if (code != 0xFF) {
    m_strErrorMsg = writeInfoBlock ? "Issue PreFormat-WriteInfoBlock Command Failed !!!"
                                   : "Issue PreFormat RDT Command Failed !!!";
    elapsed();
    WriteReport(Format("     - Total take %.3f sec.", m_dIspSeconds), true);
    m_strErrorCode = "F_H07";
    for (int index = 0; index < 2; ++index) {
      uint32_t address = Get32(result + 8 + 4 * index);
      if (address == 0xFFFFFFFFu) continue;
      uint32_t page = TakeBits(&address, result[5]);
      uint32_t blockNo = TakeBits(&address, result[4]);
      uint32_t die = TakeBits(&address, result[3]);
      uint32_t ce = TakeBits(&address, result[2]);
      WriteReport(Format("     - PreFormat fail addr: index=%d, CE=%u, Die=%u, Block=%u, Page=%u",
                         index, ce, die, blockNo, page),
                  true);
    }
    m_bFailDetail = 1;
    uint16_t failingCes = static_cast<uint16_t>(result[6] | result[7] << 8);
    std::string list;
    for (int bit = 0; bit < 16; ++bit) {
      if (failingCes & (1u << bit)) list += Format("%d, ", bit);
    }
    m_strFailDetail = Format("Err Code: %d*Fail CE: %s", code, list.c_str());
    if (writeInfoBlock) m_bPreFormat = code;
    WriteErrorReport();
    return false;
  }

  elapsed();
  WriteReport(Format(writeInfoBlock ? "PreFormat-WriteInfo process OK.- Total take %.3f sec."
                                    : "PreFormat process OK.- Total take %.3f sec.",
                     m_dIspSeconds),
              false);

  if (ParamInt("skip_write_DPSTable") == 0 && m_bDPSTable) {
    const unsigned char* table = nullptr;
    const char* name = nullptr;
    if (m_bTLCFlash && m_nDieSizeCode == 4) {
      table = kDPS_Data_TLC_128G;
      name = "DPS_Data_TLC_128G";
    } else if (m_bTLCFlash && m_nDieSizeCode == 3) {
      table = kDPS_Data_TLC_64G;
      name = "DPS_Data_TLC_64G";
    } else if (m_bMLCFlash && m_nDieSizeCode == 4) {
      table = kDPS_Data_MLC_128G;
      name = "DPS_Data_MLC_128G";
    }
    if (table != nullptr) {
      std::memset(m_pWorkBuf2, 0, kWorkBuffer2Size);
      std::memcpy(m_pWorkBuf2, table, kDpsTableSize);
      if (!SetAPKey(true, 300)) return keyFailed("Issue AP_Key Failed before PreFormat !!!");
      if (m_pSataCmd->DirectWriteInfoBlock(m_pWorkBuf2, 3) == 0) {
        m_strErrorCode = "I_H10";
        return fail("Issue Write Info Block Command Fail(DPS Table)");
      }
      WriteReport(Format("Write DPS Table: %s done.", name), true);
    }
  }
  return true;
}
