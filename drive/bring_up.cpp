// Bring-up of a drive in its tester port: tester checks, power-ground short test, power on, the
// card-state waits, tester and drive reset, access key, current and running-code checks, and the
// drive's ATA security state.
//
// Card-state reply (14 bytes, ATA Return descriptor): 7 LBA low (SN), 9 LBA mid (CL), 13 status.
// A drive still in its own burn-in shows busy (0xD0) with SN 0xAB and CL 0xCD.
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "device/route_state.h"
#include "device/sata_cmd.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/scanned_sn_sink.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "platform/paths.h"

namespace {

constexpr uint32_t kPageTesterKind = 484;
constexpr uint32_t kPageOutputVoltage = 486;
constexpr uint32_t kPageUsbGen = 256;
constexpr uint32_t kPageSataGen = 257;
constexpr uint32_t kPageSataPowerOn = 258;
constexpr uint8_t kStateReady = 0x50;
constexpr uint8_t kStateError = 0x51;
constexpr uint8_t kStateBusy = 0xD0;
constexpr double kBusyWaitSeconds = 90.0;
constexpr double kDeviceWaitSeconds = 10.0;
// Pause between card-state polls, so a drive that never settles does not flood the report.
constexpr uint32_t kPollPauseMs = 100;

void ReplaceX(std::string* code, char letter) {
  std::replace(code->begin(), code->end(), 'x', letter);
}

}  // namespace

bool CSlotWorker::BringUpDevice(int mode) {
  m_BringUpStart = platform::ProgramClock();
  if (!BuffersReady()) {
    WriteErrorReport();
    return false;
  }
  const bool devslp = m_bDevSlp != 0;
  // Fails with the code and message set; every 'x' of the code becomes 'A' when asked.
  auto fail = [&](bool toA) {
    if (toA) ReplaceX(&m_strErrorCode, 'A');
    WriteErrorReport();
    return false;
  };
  auto failWith = [&](const char* code, const std::string& message) {
    m_strErrorCode = code;
    m_strErrorMsg = message;
    return fail(false);
  };
  auto failToA = [&](const std::string& message) {
    m_strErrorMsg = message;
    return fail(true);
  };
  // SN and CL bytes of the last card-state reply.
  auto snCl = [&](uint8_t* sn, uint8_t* cl) {
    if (gbAtaPassThrough && route::PortAtaRouteOf(m_nPort) == 1) {
      *sn = m_pSataCmd->CurrentTaskFile()[2];
      *cl = m_pSataCmd->CurrentTaskFile()[3];
    } else {
      *sn = m_CardState[7];
      *cl = m_CardState[9];
    }
  };
  auto readPage = [&]() {
    std::memset(m_pWorkBuf2, 0, kTesterPageSize);
    return m_pSataCmd->ReadUSBPage(m_pWorkBuf2, kTesterPageSize) != 0;
  };
  auto elapsedSince = [](int64_t start) {
    return static_cast<double>(platform::ProgramClock() - start) / 1000.0;
  };

  // The information line.
  GetTesterFWVersion(true);
  std::string station;
  switch (m_nTestStation) {
    case 2:
      station = "RDTlog";
      break;
    case 1:
    case 7:
    case 9:
      station = "RDTtest";
      break;
    case 3:
    case 4:
    case 8:
      station = "MP";
      break;
    case 5:
      station = "QC";
      break;
    default:
      break;
  }
  std::string ispName;
  if (m_bTesterPower) {
    ispName =
        driveini::ReadText(g_ParamIniPath, "Device Info",
                           station == "RDTtest" ? "ISP_RDTBINCode" : "ISP_MPBINCode", "", 255);
    while (!ispName.empty() && (ispName.back() == ' ' || ispName.back() == '\t')) {
      ispName.pop_back();
    }
    size_t slash = ispName.find_last_of('\\');
    if (slash != std::string::npos) ispName = ispName.substr(slash + 1);
  }
  std::string mac =
      driveini::ReadTrimmed(".\\PC_MAC_Address.txt", "PC Info", "MAC_Address", "", 20);
  WriteReport(Format("[ Info ] MP AP: V%d.%02x%s(%s), MAC Address: %s, Tester FW: %s, ISP FW: %s, "
                     "Station:%s",
                     2, 0x0A, "", "Normal", mac.c_str(), m_strTesterFwVer.c_str(), ispName.c_str(),
                     station.c_str()),
              true);

  // The tester and the module kind.
  if (!readPage()) return failWith("T_A13", "issue ReadUSBPage command failed.");
  m_nTesterKind = m_pWorkBuf2[kPageTesterKind];
  m_nTesterOutputVoltage = 0;
  switch (m_nTesterKind) {
    case 1:
      WriteReport("     2.5\" 5V Tester", true);
      break;
    case 2:
      WriteReport("     1.8\" 3.3V Tester", true);
      break;
    case 3:
      WriteReport("     SATA V2.5, 5V+3.3V Tester", true);
      break;
    case 4:
      WriteReport("     SATAIII V3.x, 5V+3.3V Tester", true);
      break;
    default:
      break;
  }
  const bool newKind = m_nTesterKind == 3 || m_nTesterKind == 4;
  std::string ssdSize = driveini::ReadTrimmed(g_ParamIniPath, "Device Info", "SSD Size", "", 20);
  bool bga = platform::StartsWithNoCase(ssdSize, "BGA_NAND_uSSD");
  if (bga && !newKind) return failWith("P_x15", "Use Wrong SATA Tester (Must after v2.51) !!!");
  m_bDDRPresent = 0;
  if (bga) {
    std::string ddr = driveini::ReadTrimmed(g_ParamIniPath, "Options", "DDRSize", "32", 20);
    if (platform::StartsWithNoCase(ddr, "none")) {
      WriteReport("BGA NAND_No_DDR");
    } else {
      m_bDDRPresent = 1;
      WriteReport("BGA NAND_with_DDR");
    }
  }

  // Power-ground short.
  if (driveini::ReadInt(g_ParamIniPath, "Options", "Skip_PowerGround_Short", 0) == 0) {
    if (!PowerGroundShortTest()) {
      platform::Sleep(5000);
      if (!PowerGroundShortTest()) return fail(true);
    }
    WriteReport("Power Ground Short check OK.");
    platform::Sleep(300);
  }

  // Power on.
  if (!PowerOnCard(1, false, 0, devslp)) {
    if (m_strErrorCode == "I_x24") {
      uint8_t state = 0;
      uint16_t value = 0;
      if (GetCardState(&state, &value, true) && state == 0) {
        int detect = CardDetect(10);
        if (detect == 4) {
          m_strErrorCode = "P_A01";
          m_strErrorMsg =
              Format("Power Off fail , Card State Is 0x%02x(Not detected Device)", state);
        } else if (detect == 5) {
          m_strErrorCode = "T_A07";
          m_strErrorMsg = "Detect_Device Command-Polling Status Timeout";
        } else if (detect != 0) {
          m_strErrorMsg =
              Format("Power On fail , Card State Is 0x%02x(Have detected Device)", state);
        }
      }
    }
    return fail(true);
  }

  // Wait while the card is busy; a drive in its own burn-in is recognised here.
  int64_t waitStart = platform::ProgramClock();
  for (bool first = true;; first = false) {
    if (!first) platform::Sleep(kPollPauseMs);
    uint8_t state = 0;
    uint16_t value = 0;
    if (GetCardState(&state, &value, true)) {
      uint8_t sn = 0;
      uint8_t cl = 0;
      snCl(&sn, &cl);
      WriteReport(Format("*** SN=%x, CL=%x, Status= %x", sn, cl, state), true);
      if (state != kStateBusy) break;
      if (sn == 0xAB && cl == 0xCD) return failWith("M_A31", "Device run on Self Burnin Code");
    }
    m_dBringUpSeconds = elapsedSince(waitStart);
    if (m_dBringUpSeconds > kBusyWaitSeconds) {
      return failWith("I_A46",
                      Format("Card State Is 0xD0(Busy State) Timeout > 90, Status=0x%02x", state));
    }
  }

  // Card detect.
  int detect = CardDetect(10);
  if (detect == 0) return fail(true);
  if (detect == 4) {
    return failWith("P_A01",
                    "Detect_Device Command-Non Device Inserted In Tester(IO pin NOT pull low)");
  }
  if (detect == 5) return failWith("T_A07", "Detect_Device Command-Polling Status Timeout");
  WriteReport("Detect SSD Device insert on Tester OK.");

  // Output voltage of the newer testers.
  if (newKind) {
    if (!readPage()) return failWith("T_A13", "issue ReadUSBPage command failed.");
    m_nTesterOutputVoltage = m_pWorkBuf2[kPageOutputVoltage];
    if (m_nTesterOutputVoltage == 0) WriteReport("Tester output voltage: Old F/W", true);
    if (m_nTesterOutputVoltage == 1) WriteReport("Tester output voltage: 5V", true);
    if (m_nTesterOutputVoltage == 2) WriteReport("Tester output voltage: 3.3V", true);
    if (m_nTesterOutputVoltage == 3) {
      return failWith("P_A01", "Tester output voltage: Don't detect card");
    }
    ssdSize = driveini::ReadTrimmed(g_ParamIniPath, "Device Info", "SSD Size", "", 20);
    if (platform::StartsWithNoCase(ssdSize, "mSATA") && m_nTesterOutputVoltage == 1) {
      return failWith("P_x16", "New SATA Tester can't use old mSATA translate Board !!!");
    }
  }

  // Reset tester and drive.
  PowerOnCard(0, false, 0, devslp);
  PowerResetTester(false, devslp);
  platform::Sleep(300);
  if (!PowerOnCard(1, false, 0, devslp)) return fail(true);
  platform::Sleep(1000);
  WriteReport("Power Reset Tester & Device OK.");

  // Tester generation.
  std::string version = driveini::Trim(m_strTesterFwVer);
  uint32_t major =
      version.empty()
          ? 0
          : static_cast<uint32_t>(std::strtoul(version.substr(0, 1).c_str(), nullptr, 10));
  uint32_t minor = version.size() < 2
                       ? 0
                       : static_cast<uint32_t>(
                             std::strtoul(version.substr(version.size() - 2).c_str(), nullptr, 16));
  m_bNewTester = (major >= 3 && minor >= 3) ? 1 : 0;
  if (m_bNewTester) {
    m_nUSBGen = m_pWorkBuf2[kPageUsbGen];
    m_nTesterSataGen = m_pWorkBuf2[kPageSataGen];
    m_nSataPowerOn = m_pWorkBuf2[kPageSataPowerOn];
    WriteReport(Format("     USB Gen_%d, SATA Gen_%d, SATA Power_On: %d", m_nUSBGen,
                       m_nTesterSataGen, m_nSataPowerOn),
                true);
    if (m_nSataPowerOn == 0) return failWith("T_pxx", "Tester don't turn SATA Power On !!!");
  }

  // Wait for the device state. Every branch is bounded by the wait's time limit.
  auto keyTwice = [&]() { return SetAPKey(true, 300) || SetAPKey(true, 300); };
  waitStart = platform::ProgramClock();
  for (bool first = true;; first = false) {
    if (!first) platform::Sleep(kPollPauseMs);
    uint8_t state = 0;
    uint16_t value = 0;
    if (!GetCardState(&state, &value, true)) return fail(true);
    if (state == kStateReady) {
      if (!m_bNewTester && !keyTwice()) return fail(true);
      break;
    }
    if (state == kStateError) {
      if (!keyTwice()) return failToA("Enable AP-Key Fail on Device State 0x51");
    } else if (state != kStateBusy) {
      if (!DevSlpControl(false, true, devslp)) return fail(true);
      if (!SetAPKey(true, 300)) return failToA("Enable AP-Key Fail after Unknown Device State");
    }
    m_dBringUpSeconds = elapsedSince(waitStart);
    if (m_dBringUpSeconds > kDeviceWaitSeconds) {
      return failWith("I_A46",
                      Format("Card State Is 0xD0(Busy State) Timeout > 5, Status=0x%02x", state));
    }
  }

  // Vendor access on the older testers.
  WriteReport("Check Device State OK.");
  if (!m_bNewTester) {
    bool keyed = false;
    for (int attempt = 0; attempt < 10 && !keyed; ++attempt) {
      keyed = SetAPKey(true, 300);
      if (!keyed) platform::Sleep(200);
    }
    if (!keyed) return failToA("Enable AP-Key Failed after Check Device State OK.");
  }

  // Supply current.
  if (mode == 4) {
    m_bRdtStationCurrent = 1;
  } else if (mode == 1) {
    std::string name =
        driveini::ReadTrimmed(kRUZeriSettingPath, "General Info", "TestStation", "", 10);
    m_bRdtStationCurrent =
        (platform::StartsWithNoCase(name, "RDT") || platform::StartsWithNoCase(name, "SortRDT") ||
         platform::StartsWithNoCase(name, "ReRDT"))
            ? 1
            : 0;
  }
  bool currentOk = CheckNormalCurrent(0);
  m_bRdtStationCurrent = 0;
  if (!currentOk) {
    // The current check has written its block; write again only for a rewritten code.
    std::string before = m_strErrorCode;
    ReplaceX(&m_strErrorCode, 'A');
    if (m_strErrorCode != before) WriteErrorReport();
    return false;
  }

  // The code the drive runs.
  if (!CheckRunningCode(3, false, false, std::string())) {
    if (!gbU2AMode) DevSlpControl(false, true, devslp);
    if (!CheckRunningCode(3, false, false, std::string())) return fail(true);
  }

  // QC keeps the drive's serial number for its slot.
  if (mode == 4) {
    if (!GetIdentify(false, true)) return fail(true);
    StoreSlotScannedSN(m_nSlotNo, m_strDriveSN);
  }

  // Every station but EraseAll: access key and the drive's security state.
  m_nScanMode = 0;
  if (m_nTestStation != 0) {
    if (!SetAPKey(false, 300)) return failToA("issue AP-Key Failed!");
    if (m_bNewTester && !SetAPKey(true, 300)) return fail(true);
    uint8_t* identify = m_pWorkBuf2;
    std::memset(identify, 0, 512);
    if (!m_pSataCmd->IdentifyDevice(identify)) {
      return failWith("I_A06", "After Power On, Issue Identify command fail!!!");
    }
    uint8_t security = identify[128 * 2];
    if (security & 0x08) return failWith("P_A12", "After Power On, Security Frozen again!!!");
    if (security & 0x04) return failWith("P_A13", "After Power On, Security Lock !!!");
    if (security & 0x10) {
      return failWith("P_A14", "After Power On, Security Password count expired !!!");
    }
  }

  m_BringUpEnd = platform::ProgramClock();
  m_dBringUpSeconds = static_cast<double>(m_BringUpEnd - m_BringUpStart) / 1000.0;
  WriteReport(Format("Check IO State OK- Total take %.3f sec.", m_dBringUpSeconds));
  return true;
}
