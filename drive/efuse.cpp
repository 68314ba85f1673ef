// The controller's eFuses (die identity, trim flag, UART/JTAG/AES switches) and its IC version,
// read and cut through the 4-byte register access.
//
// The fuse registers read only while the fuse-read enable register holds 3. Every operation
// puts that register back to the value it found, on success and on failure alike, so that a
// failed step does not leave the fuses readable for the next one.
#include <cstring>

#include "device/sata_cmd.h"
#include "drive/slot_worker.h"
#include "platform/clock.h"
#include "platform/format.h"

namespace {

constexpr uint32_t kRegFuseEnable = 0x04002400;
constexpr uint32_t kRegFuseState = 0x04002440;
constexpr uint32_t kRegControllerIdLow = 0x0400247C;
constexpr uint32_t kRegControllerIdHigh = 0x040024BC;
constexpr uint32_t kRegCtlVersion = 0x0400303E;
constexpr uint32_t kFuseReadOn = 3;
constexpr int kRegLength = 4;
constexpr int kMaxCutRetries = 3;
constexpr uint32_t kKeyRetryMs = 300;

// A register access failed: its code takes the step letter 'S' and the failure block follows.
bool RegisterFailure(CSlotWorker& w) {
  for (char& c : w.m_strErrorCode) {
    if (c == 'x') c = 'S';
  }
  w.WriteErrorReport();
  return false;
}

bool ReadRegister(CSlotWorker& w, uint32_t address, uint8_t b[4]) {
  if (!w.Read4ByteReg(address, kRegLength)) return false;
  std::memcpy(b, w.m_pWorkBuf1 + 4, 4);
  return true;
}

uint32_t U32(const uint8_t b[4]) {
  return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

// Reads the fuse-read enable and switches reading on; false (failure block written) when the
// register cannot be read or written.
bool OpenFuses(CSlotWorker& w, uint32_t* saved) {
  uint8_t b[4];
  if (!ReadRegister(w, kRegFuseEnable, b)) return RegisterFailure(w);
  *saved = U32(b);
  if (!w.Write4ByteReg(kRegFuseEnable, kFuseReadOn, kRegLength)) {
    uint32_t value = *saved;
    std::string code = w.m_strErrorCode, message = w.m_strErrorMsg;
    w.Write4ByteReg(kRegFuseEnable, value, kRegLength);
    w.m_strErrorCode = code;
    w.m_strErrorMsg = message;
    return RegisterFailure(w);
  }
  return true;
}

// Puts the enable back. On a path that already failed the first failure stays the one reported.
bool CloseFuses(CSlotWorker& w, uint32_t saved, bool failing) {
  if (failing) {
    std::string code = w.m_strErrorCode, message = w.m_strErrorMsg;
    w.Write4ByteReg(kRegFuseEnable, saved, kRegLength);
    w.m_strErrorCode = code;
    w.m_strErrorMsg = message;
    return false;
  }
  if (!w.Write4ByteReg(kRegFuseEnable, saved, kRegLength)) return RegisterFailure(w);
  return true;
}

}  // namespace

bool CSlotWorker::CheckEFuse(int mode, bool quiet, bool uartMustBeClosed, bool jtagMustBeClosed) {
  int64_t start = platform::ProgramClock();
  uint32_t saved = 0;
  if (!OpenFuses(*this, &saved)) return false;
  // A check failure: code, message and failure block, then the enable back as found.
  auto fail = [&](const char* code, const std::string& message) {
    Fail(code, message);
    WriteErrorReport();
    return CloseFuses(*this, saved, true);
  };
  auto registerFail = [&]() {
    RegisterFailure(*this);
    return CloseFuses(*this, saved, true);
  };

  WriteReport("eFuse Info");
  uint8_t state[4];
  if (!ReadRegister(*this, kRegFuseState, state)) return registerFail();
  bool uartClosed = (state[0] & 0x02) != 0;
  bool jtagClosed = (state[0] & 0x01) != 0;
  if (!quiet) {
    WriteReport(uartClosed ? "    UART : Disable" : "    UART : Enable", true);
    WriteReport(jtagClosed ? "    JTAG : Disable" : "    JTAG : Enable", true);
  }

  if (mode == 1) {
    if (uartMustBeClosed && !uartClosed) return fail("M_D53", "UART Must be Disable");
    if (!uartMustBeClosed && uartClosed) return fail("M_D53", "UART Must be Enable");
    WriteReport("     Check UART information Pass.", true);
    if (jtagMustBeClosed && !jtagClosed) return fail("M_D53", "JTAG Must be Disable");
    if (!jtagMustBeClosed && jtagClosed) return fail("M_D53", "JTAG Must be Enable");
    WriteReport("     Check JTAG information Pass.", true);
    return CloseFuses(*this, saved, false);
  }

  if (!ReadRegister(*this, kRegFuseState, state)) return registerFail();
  m_nTrimGoodDie = state[2] & 1;
  WriteReport(Format("    Trim good die : %02x", m_nTrimGoodDie), true);

  uint8_t low[4], high[4];
  if (!ReadRegister(*this, kRegControllerIdLow, low)) return registerFail();
  if (!ReadRegister(*this, kRegControllerIdHigh, high)) return registerFail();
  uint64_t id = uint64_t{U32(low)} | (uint64_t{high[0]} | uint64_t{high[1] & 3u} << 8) << 32;
  m_nCtrlIdY = static_cast<uint32_t>(id & 0x3F);
  m_nCtrlIdX = static_cast<uint32_t>(id >> 6 & 0x7F);
  m_nWaferID = static_cast<uint32_t>(id >> 13 & 0x1F);
  m_nLotID4 = static_cast<uint32_t>(id >> 18 & 0x3F);
  m_nLotID3 = static_cast<uint32_t>(id >> 24 & 0x3F);
  m_nLotID2 = static_cast<uint32_t>(id >> 30 & 0x3F);
  m_nLotID1 = static_cast<uint32_t>(id >> 36 & 0x3F);
  WriteReport(Format("Get Controller ID : %02X_%02X_%02X_%02X_%02X_%02X_%02X", m_nCtrlIdY,
                     m_nCtrlIdX, m_nWaferID, m_nLotID4, m_nLotID3, m_nLotID2, m_nLotID1),
              true);

  if (!quiet) {
    WriteReport(Format("    Trim good die : %02x", m_nTrimGoodDie), true);
    WriteReport(Format("    Y Coordination : %02x", m_nCtrlIdY), true);
    WriteReport(Format("    X Coordination : %02x", m_nCtrlIdX), true);
    WriteReport(Format("    Wafer ID : %02x", m_nWaferID), true);
    WriteReport(Format("    Lot ID 4 : %02x", m_nLotID4), true);
    WriteReport(Format("    Lot ID 3 : %02x", m_nLotID3), true);
    WriteReport(Format("    Lot ID 2 : %02x", m_nLotID2), true);
    WriteReport(Format("    Lot ID 1 : %02x", m_nLotID1), true);
    uint8_t ctl[4];
    if (!ReadRegister(*this, kRegCtlVersion, ctl)) return registerFail();
    WriteReport(Format("    CTL Version : %02x", ctl[0]), true);
    if (ctl[0] > 1 && m_nTrimGoodDie != 1) {
      return fail("M_D52", Format("Trim good die Must be one %02x", m_nTrimGoodDie));
    }
    const std::pair<const char*, uint32_t> ids[] = {
        {"Y Coordination Must not be zero %02x", m_nCtrlIdY},
        {"X Coordination Must not be zero %02x", m_nCtrlIdX},
        {"Wafer ID Must not be zero %02x", m_nWaferID},
        {"Lot ID 4 Must not be zero %02x", m_nLotID4},
        {"Lot ID 3 Must not be zero %02x", m_nLotID3},
        {"Lot ID 2 Must not be zero %02x", m_nLotID2},
        {"Lot ID 1 Must not be zero %02x", m_nLotID1}};
    for (const auto& [form, value] : ids) {
      if (value == 0) return fail("M_D52", Format(form, value));
    }
  }
  if (!CloseFuses(*this, saved, false)) return false;

  m_dwStepEndClock = platform::ProgramClock();
  m_dStepSeconds = static_cast<double>(m_dwStepEndClock - start) / 1000.0;
  WriteReport(Format("Check eFuse OK, Total take %.3f sec.", m_dStepSeconds));
  return true;
}

bool CSlotWorker::CutEFuse(bool cutUart, bool cutJtag, bool cutAes) {
  // No fuse reports the AES function's state, so its cut cannot be judged or confirmed: refuse
  // the request before anything is burnt rather than report a cut that was never made.
  if (cutAes) {
    Fail("T_x18", "AES Function state unknown, AES Function DISABLE not done !");
    WriteErrorReport();
    return false;
  }
  bool uartOpen = false;
  bool jtagOpen = false;
  int retries = 0;
  struct Cut {
    bool wanted;
    const bool* open;
    const char* doLine;
    BYTE kind;
    const char* failMessage;
    const char* retryLine;
    uint32_t pauseMs;
    const char* doneLine;
  };
  const Cut cuts[] = {
      {cutUart, &uartOpen, "     Do Cut UART...", 0,
       "issue DoCut_EFuse command failed_UART DISABLE !",
       "     DoCut_EFuse UART DISABLE Fail -> Rerty", 800, "     UART DISABLE"},
      {cutJtag, &jtagOpen, "     Do Cut JTAG...", 1,
       "issue DoCut_EFuse command failed_JTAG DISABLE !",
       "     DoCut_EFuse JTAG DISABLE Fail -> Rerty", 800, "     JTAG DISABLE"},
  };
  bool restart = true;
  while (restart) {
    restart = false;
    WriteReport("Current eFuse Info:", true);
    if (m_bControllerSupported) {
      uint32_t saved = 0;
      if (!OpenFuses(*this, &saved)) return false;
      uint8_t state[4];
      if (!ReadRegister(*this, kRegFuseState, state)) {
        RegisterFailure(*this);
        return CloseFuses(*this, saved, true);
      }
      uartOpen = (state[0] & 0x02) == 0;
      jtagOpen = (state[0] & 0x01) == 0;
      WriteReport(uartOpen ? "    UART : Enable" : "    UART : Disable", true);
      WriteReport(jtagOpen ? "    JTAG : Enable" : "    JTAG : Disable", true);
      if (!CloseFuses(*this, saved, false)) return false;
    }
    for (const Cut& cut : cuts) {
      if (!*cut.open || !cut.wanted) continue;
      WriteReport(cut.doLine, true);
      if (!SetAPKey(true, kKeyRetryMs)) return false;
      if (m_pSataCmd->DoCutEFuse(cut.kind, 1) == 0) {
        if (retries >= kMaxCutRetries) {
          Fail("T_x18", cut.failMessage);
          WriteErrorReport();
          return false;
        }
        ++retries;
        WriteReport(cut.retryLine, true);
        if (!PowerResetCard(true)) return false;
        platform::Sleep(cut.pauseMs);
        restart = true;
        break;
      }
      platform::Sleep(50);
      WriteReport(cut.doneLine, true);
    }
  }
  WriteReport("Do Cut_EFuse Pass.");
  return true;
}

bool CSlotWorker::CheckICVer() {
  int64_t start = platform::ProgramClock();
  uint32_t saved = 0;
  if (!OpenFuses(*this, &saved)) return false;
  uint8_t b[4];
  if (!ReadRegister(*this, kRegControllerIdHigh, b)) {
    RegisterFailure(*this);
    return CloseFuses(*this, saved, true);
  }
  m_bICVersion1 = 0;
  m_bICVersion2 = 0;
  m_bICVersion3 = 0;
  uint32_t version = b[2] & 3u;
  if (version <= 1) {
    WriteReport("IC Ver: ZN7408", true);
    m_bICVersion1 = 1;
  } else if (version == 2) {
    WriteReport("IC Ver: QM6120", true);
    m_bICVersion1 = 1;
    m_bICVersion2 = 1;
  } else {
    WriteReport(Format("IC Ver: unKnown-0x%x", b[2]), true);
  }
  if (!CloseFuses(*this, saved, false)) return false;
  if (version >= 2) return false;  // only the station's own controller is accepted

  m_dwStepEndClock = platform::ProgramClock();
  m_dStepSeconds = static_cast<double>(m_dwStepEndClock - start) / 1000.0;
  WriteReport(Format("Check ICVer. OK, Total take %.3f sec.", m_dStepSeconds));
  return true;
}
