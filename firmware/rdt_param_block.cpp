// The RDT parameter block: the 512 bytes with which the drive runs its own reliability test,
// built from section RDT of paramFDB.ini. Setting checks fail before anything is sent.
//
//   0  "RDT", 3 run flag      4  2              8/12  SLC / xLC loops (n + 1) / 2
//   16 start wait time        20 first/last block  22 ECC threshold (0xFFFF none)
//   25 more than one loop     26/27 interface, clock  28 SDR flag  29 RDT option
//   30 SLC ECC threshold      32 serial number (drive string order)
//   54-64 flash and pad drives, 237/238/263 ODT (from the record)
//   65 frame read  66 1  67 GPIO mode  68 RMA flow
//   308-317, 386-387 timing-scan results   416 CE map   418-422 bad-block limits
//   424/425 temperatures  426/428 test units  430 loop word  432 six patterns
//   456 option bits  460 board type  461/462 ratios  463 delay
//   464-476 xLC special test  478-487 SLC special test  488 port-ID flag
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "firmware/info_block.h"
#include "platform/format.h"

namespace {

constexpr const char* kRdt = "RDT";
constexpr uint32_t kReRdtStation = 7;
constexpr uint32_t kSortRdtStation = 9;
constexpr int64_t kMaxLogQuantity = 200000;

int RdtInt(const char* key, int fallback = 0) {
  return driveini::ReadInt(g_ParamFDBIniPath, kRdt, key, fallback);
}
std::string RdtText(const char* key) {
  return driveini::ReadTrimmed(g_ParamFDBIniPath, kRdt, key, "", 260);
}

void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Ratios of 0 or above 100 mean 100.
int Ratio(int value) { return value <= 0 || value > 100 ? 100 : value; }

}  // namespace

bool CSlotWorker::BuildRdtParamBlock(uint8_t* b, bool rdtOption, uint16_t ceMap) {
  auto note = [&](const std::string& text) { WriteReport(text, true); };
  std::memset(b, 0, 512);
  std::memcpy(b, "RDT", 3);
  b[3] = 1;
  b[28] = 1;
  b[29] = rdtOption ? 1 : 0;
  if (RdtInt("only_do_SDR") == 1) b[28] = 0;
  if (RdtInt("only_do_Flash") == 1) b[3] = 0;

  int loops = RdtInt("Cycle");
  int even = RdtInt("RDT_EvenLoop");
  if (even == 4) loops = 1;
  note(Format("     Setting RDT Loops = %d", loops));
  int slcLoops = RdtInt("Cycle_SLC");
  if (m_bRdtInfoState4 || even == 4) slcLoops = 0;
  note(Format("     Setting RDT SLC Loops = %d", slcLoops));
  if (slcLoops > 0) Put32(b + 8, static_cast<uint32_t>((slcLoops + 1) / 2));
  if (loops > 0) Put32(b + 12, static_cast<uint32_t>((loops + 1) / 2));
  // The bound counts the loops the block asks for: a negative count asks for none.
  if (even < 6 && std::max(loops, 0) + std::max(slcLoops, 0) > 30) {
    Fail("S_x32", "RDT Loop(SLC+xLC) must be <= 30 Loops !!");
    return false;
  }

  Put32(b + 4, 2);
  Put32(b + 16, static_cast<uint32_t>(RdtInt("start_wait_time", 15)));
  std::string firstLast = RdtText("OnlyFirstLastBlock");
  uint32_t firstLastValue = static_cast<uint32_t>(std::strtoul(firstLast.c_str(), nullptr, 16));
  if (!firstLast.empty() && firstLastValue != 0) Put16(b + 20, firstLastValue);
  std::string ecc = RdtText("ECC_threshold");
  if (ecc.empty()) {
    Put16(b + 22, 0xFFFF);
  } else {
    int value = std::atoi(ecc.c_str());
    Put16(b + 22, static_cast<uint32_t>(value));
    note(Format("     Setting ECC threshold= %d", value));
  }
  std::string slcEcc = RdtText("SLC_ECC_threshold");
  if (!slcEcc.empty()) {
    int value = std::atoi(slcEcc.c_str());
    Put16(b + 30, static_cast<uint32_t>(value));
    note(Format("     Setting SLC ECC threshold= %d", value));
  }
  b[24] = 0;
  int loopBits = (loops > 0 ? loops : 0) | (slcLoops > 0 ? slcLoops : 0);
  b[25] = loopBits == 1 ? 0 : 1;

  b[27] = static_cast<uint8_t>(SetRDTClockLevel(true));
  b[26] = static_cast<uint8_t>(GetEnableToggle2(true));
  note(Format("RDT Flash Interface: %d, Flash Clock: %d", b[26], b[27]));

  std::memset(b + 32, ' ', 20);
  PutDriveString(b + 32, 20, m_strDriveSN.data(), m_strDriveSN.size(), 0);
  note(Format("     Record SN on Log: %s", m_strDriveSN.c_str()));
  if (RdtInt("MLC_Enable_PortID") != 0) b[488] |= 1;

  if (m_bTLCFlash) {
    const int64_t unit = UnitFactor();
    int64_t xlcQuantity = 0, slcQuantity = 0;
    int cycles = RdtInt("Special_Test_Cycle");
    int slcCycles = RdtInt("SLC_Special_Test_Cycle");
    if (cycles > 0) {
      Put16(b + 464, static_cast<uint32_t>(cycles));
      b[476] = static_cast<uint8_t>(RdtInt("Special_Test_Wait_Time"));
      int random = RdtInt("Random_Block");
      b[475] = static_cast<uint8_t>(random);
      int count = 0;
      if ((random & 1) == 0) {
        int first = RdtInt("Start_Select_Block"), last = RdtInt("End_Select_Block");
        Put16(b + 470, static_cast<uint32_t>(first));
        Put16(b + 472, static_cast<uint32_t>(last));
        count = last - first + 1;
      } else {
        count = RdtInt("Block_Quantity");
      }
      Put16(b + 468, static_cast<uint32_t>(count));
      int interval = RdtInt("ECCLoginterval", 1);
      Put16(b + 466, static_cast<uint32_t>(interval));
      b[474] = static_cast<uint8_t>(RdtInt("ECC_bit"));
      if (interval == 0) {
        Fail("S_x25", "RDT ECC Log interval must not be 0 !!");
        return false;
      }
      xlcQuantity = int64_t{count} * unit * (cycles / interval);
    }
    if (slcCycles > 0) {
      b[480] = static_cast<uint8_t>(slcCycles);
      b[478] = static_cast<uint8_t>(RdtInt("SLC_Special_Test_Wait_Time"));
      int random = RdtInt("Random_Block");
      b[475] = static_cast<uint8_t>(random);
      int count = 0;
      if ((random & 1) == 0) {
        int first = RdtInt("SLC_Start_Select_Block"), last = RdtInt("SLC_End_Select_Block");
        Put16(b + 484, static_cast<uint32_t>(first));
        Put16(b + 486, static_cast<uint32_t>(last));
        count = last - first + 1;
      } else {
        count = RdtInt("SLC_Block_Quantity");
      }
      Put16(b + 482, static_cast<uint32_t>(count));
      int interval = RdtInt("SLC_ECCLoginterval", 1);
      b[481] = static_cast<uint8_t>(interval);
      b[474] = static_cast<uint8_t>(RdtInt("ECC_bit"));
      if (interval == 0) {
        Fail("S_x25", "RDT SLC ECC Log interval must not be 0 !!");
        return false;
      }
      slcQuantity = int64_t{count} * unit * (slcCycles / interval);
    }
    if ((cycles > 0 || slcCycles > 0) && xlcQuantity + slcQuantity > kMaxLogQuantity) {
      Fail("M_F55", "Log quantity too much !!");
      return false;
    }
  }

  b[66] = 1;
  const uint8_t* rec = m_pInfoBlock2;
  b[54] = rec[InfoBlockRecord::ubSetFlashDrive];
  std::memcpy(b + 55, rec + InfoBlockRecord::ubDrivingEnable, 10);
  b[237] = rec[InfoBlockRecord::ubPadODTEnable];
  b[238] = rec[InfoBlockRecord::ubPadODT];
  b[263] = rec[InfoBlockRecord::ubSetFlashODT];
  Put16(b + 308, ScanReadDelta[0] & 0xFFFF);
  Put16(b + 310, ScanReadDelta[1] & 0xFFFF);
  Put16(b + 312, ScanWriteDelta[0] & 0xFFFF);
  Put16(b + 314, ScanWriteDelta[1] & 0xFFFF);
  if (m_dwFlashInterfaceScan < 256) b[316] = static_cast<uint8_t>(m_dwFlashInterfaceScan);
  if (m_dwFlashClockScan < 256) b[317] = static_cast<uint8_t>(m_dwFlashClockScan);
  b[386] = static_cast<uint8_t>(ScanBestDuty[0]);
  b[387] = static_cast<uint8_t>(ScanBestDuty[1]);
  b[65] = static_cast<uint8_t>(RdtInt("Frame_Read"));
  if (RdtInt("RDTGPIOmode") == 1) b[67] = 1;
  if (RdtInt("RMA_Flow_Enable") == 1) b[68] = 1;

  if (ceMap != 0) {
    Put16(b + 416, ceMap);
    note(Format("Set CE Map: %X", ceMap));
  }

  for (int i = 0; i < 6; ++i) {
    std::string pattern = RdtText(Format("RDT_WrRdPattern%d", i).c_str());
    Put32(b + 432 + 4 * i, pattern.empty()
                               ? 0xFFFFFFFFu
                               : static_cast<uint32_t>(std::strtoul(pattern.c_str(), nullptr, 16)));
  }

  const char* const kOptionKeys[] = {
      "SkipFLH_SortCheck_ZN",   "SkipFLH_EarlyBadTest_ZN", "SkipFLH_EraseTest_ZN",
      "SkipFLH_ProgramTest_ZN", "SkipFLH_ReadTest_ZN",     "FLH_MultiPlaneTest_ZN",
      "FLH_ReadRetryTest_ZN",   "RDT_DynamicCE_En",        "RDT_FLH_CacheTest"};
  uint32_t options = 0;
  for (int bit = 0; bit < 9; ++bit) {
    int value = RdtInt(kOptionKeys[bit], bit == 6 ? 1 : 0);
    options |= static_cast<uint32_t>(value & 1) << bit;
    if (bit == 7) note(Format("RDT DynamicCE: %d", value));
    if (bit == 8) note(Format("RDT CacheTest: %d", value));
  }
  if (m_nTestStation == kReRdtStation || m_nTestStation == kSortRdtStation) options |= 1u << 9;
  uint32_t twoPass = m_nTestStation == kReRdtStation ? (m_bRdtInfoValid & 1) : 0;
  if (RdtInt("RDT_TwoPass_Flag") == 1) twoPass = 1;
  uint32_t forced = m_nTestStation == kReRdtStation ? (m_bRdtInfoBit2 & 1) : 0;
  if (RdtInt("RDT_Force_TwoPass") == 1) forced = 1;
  options |= twoPass << 10 | forced << 11;
  options |= (static_cast<uint32_t>(RdtInt("TimeOutLimit_ZN")) & 0xFFFFF) << 12;
  Put32(b + 456, options);
  b[460] = static_cast<uint8_t>(
      driveini::ReadInt(g_ParamFDBIniPath, "Device Info", "MP_BoardType", 0) & 0x0F);

  int planeRatio = RdtInt("RDT_Plane_MaxBadBlkRatio_ZN");
  if (planeRatio == 0 && RdtInt("RDT_En_AutoCap_MaxBadPercent") == 1) {
    planeRatio = SelectAutoCapacity(GetCapacity());
  }
  b[461] = static_cast<uint8_t>(Ratio(planeRatio));
  note(Format("RDT Max bad block ratio per plane: %d", b[461]));
  b[462] = static_cast<uint8_t>(Ratio(RdtInt("RDT_SLC_BLK_Ratio_ZN")));
  note(Format("RDT SLC test blocks ratio: %d", b[462]));
  b[463] = static_cast<uint8_t>(RdtInt("RDT_Delay1"));
  note(Format("RDT Delay1: %d", RdtInt("RDT_Delay1")));

  int limits[3];
  if (driveini::ReadInt(kRUZeriSettingPath, "General Info", "RDTLimit", 0) != 0) {
    limits[0] = RdtInt("RDT_MaxEraseBadBlkCount", 65535);
    limits[1] = RdtInt("RDT_MaxProgBadBlkCount", 65535);
    limits[2] = RdtInt("RDT_MaxReadBadBlkCount", 65535);
    note(Format("RDT Max Erase bad block limit: %d", limits[0]));
    note(Format("RDT Max Program bad block ratio: %d", limits[1]));
  } else {
    limits[0] = RdtInt("RDT_MaxEraseBadBlkRatio", 100);
    limits[1] = RdtInt("RDT_MaxProgBadBlkRatio", 100);
    limits[2] = RdtInt("RDT_MaxReadBadBlkRatio", 100);
    const char* const kForms[] = {"RDT Max Erase bad block ratio:   %02d %% (%d)",
                                  "RDT Max Program bad block ratio: %02d %% (%d)",
                                  "RDT Max Read bad block ratio:    %02d %% (%d)"};
    for (int i = 0; i < 3; ++i) {
      int64_t blocks = int64_t{limits[i]} * m_nTotalBlocks / 100;
      note(Format(kForms[i], limits[i], static_cast<int>(blocks)));
    }
  }
  for (int i = 0; i < 3; ++i) {
    Put16(b + 418 + 2 * i, limits[i] == 0 ? 0xFFFFu : static_cast<uint32_t>(limits[i]));
  }
  b[424] = static_cast<uint8_t>(RdtInt("Temperature_Min"));
  b[425] = static_cast<uint8_t>(RdtInt("Temperature_Max"));

  int firstUnit = RdtInt("RDT_TestUnit_Start", 65535);
  int lastUnit = RdtInt("RDT_TestUnit_End", 65535);
  if (firstUnit > lastUnit) {
    Fail("S_x29", "RDT Start / End Units setting Error !!!");
    return false;
  }
  const uint32_t shift = UnitFactor() / 2;
  if (firstUnit != 65535) firstUnit >>= shift;
  if (lastUnit != 65535) lastUnit >>= shift;
  Put16(b + 426, static_cast<uint32_t>(firstUnit));
  Put16(b + 428, static_cast<uint32_t>(lastUnit));
  note(Format("     Setting RDT Start Units = %d", firstUnit));
  note(Format("     Setting RDT End Units = %d", lastUnit));

  uint32_t odd = static_cast<uint32_t>(RdtInt("RDT_OddLoop")) & 0x0F;
  uint32_t evenLoop = static_cast<uint32_t>(even) & 0x0F;
  uint32_t word = 0;
  if (m_nTestStation == kReRdtStation && RdtInt("ReRDT_EvenOddToggle", 1) != 0) {
    word = odd | evenLoop << 4;
  } else {
    word = evenLoop | odd << 4;
  }
  uint32_t outer = static_cast<uint32_t>(RdtInt("RDT_OuterLoop", 1)) & 0xFF;
  word |= outer << 8;
  note(Format("     Setting RDT OuterLoop = %u", outer));
  if (m_bRdtInfoState4) word = (word & 0xFF00) | 0x55;
  Put16(b + 430, word);
  note(Format("     Setting RDT Even Loop = %u", word & 0x0F));
  note(Format("     Setting RDT Odd Loop = %u", (word >> 4) & 0x0F));
  return true;
}
