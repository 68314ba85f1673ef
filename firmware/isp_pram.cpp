// In-system programming of a firmware image into the controller's program RAM: the seed block,
// sections 0 to 5 piece by piece with a CRC check each, the jump into the loaded code, the
// I-code section, and the system information read again.
//
// Parameter block (first 512 bytes of work buffer 2, sent by DirectWriteSRAM, 1 sector):
//   0-3 program-RAM address (LE)   4-7 length in bytes (LE)   rest 0
// CRC reply (VenderCheckCRC, 1 sector): 8-11 0x55AA55AA (LE) when the section checks out.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "device/route_state.h"
#include "device/sata_cmd.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "drive/station_utils.h"
#include "firmware/bin_image.h"
#include "firmware/image_file.h"
#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/win_error.h"
#include "ui/backend.h"

namespace {

constexpr uint32_t kSector = 512;
constexpr uint32_t kPieceBytes = 65536;
constexpr uint32_t kPieceSectors = kPieceBytes / kSector;
constexpr uint32_t kSeedSectors = firmware::kSeedBlockSize / kSector;
constexpr uint32_t kCrcGood = 0x55AA55AA;
constexpr size_t kLoadedSections = 6;  // 0 to 5 before the jump; 6 is the I-code

void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

std::string TrimRight(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

// How one download reports: the production form writes failure blocks and its timing line; the
// settings pages' form leaves the failure to its caller and shows some in message boxes.
struct DownloadForm {
  bool production = true;
  uint32_t jumpDelayMs = 1500;
};

// The steps after the header check, shared by both forms.
class PramDownload {
 public:
  PramDownload(CSlotWorker& w, const DownloadForm& form) : m_w(w), m_form(form) {}

  bool Run() {
    const uint8_t* image = m_w.m_pDataBufA;
    uint64_t imageLength = m_w.m_nImageLength;
    firmware::PramSection sections[firmware::kSectionCount];
    // Every section must lie inside the program-RAM code, which the header check has bounded
    // by the image; the seed block must be there too.
    uint64_t pramEnd = firmware::kBinHeaderSize + uint64_t{m_w.m_dwPramCodeSize};
    if (pramEnd > imageLength || pramEnd < firmware::kSectionDataOffset ||
        !firmware::ReadSectionTable(image, static_cast<size_t>(imageLength), sections)) {
      return FileError();
    }
    uint64_t total = 0;
    for (const firmware::PramSection& s : sections) total += s.length;
    if (firmware::kSectionDataOffset + total > pramEnd) return FileError();

    if (!Key()) return false;
    if (!m_w.m_pSataCmd->VenderSendSeed(const_cast<uint8_t*>(image) + firmware::kBinHeaderSize,
                                        kSeedSectors)) {
      return Fail("I_C0A", "issue Vender_Send_Seed command Failed !!", true);
    }

    // Load loop.
    uint64_t dataOffset = firmware::kSectionDataOffset;
    uint64_t loadedBytes = 0;  // S: sections 0 to 5
    bool iCodePresent = false;
    for (size_t i = 0; i < firmware::kSectionCount; ++i) {
      const firmware::PramSection& s = sections[i];
      uint64_t start = dataOffset;
      dataOffset += s.length;
      if (i < kLoadedSections) loadedBytes += s.length;
      if (s.length == 0) continue;
      if (s.length % kSector != 0) {
        return Fail(
            "M_Cxx",
            Format("Byte_Length must multiple of 512 bytes._Section_%d !!!", static_cast<int>(i)),
            true);
      }
      if (i == kLoadedSections) {
        iCodePresent = true;
        continue;
      }
      uint32_t fullPieces = s.length / kPieceBytes;
      uint32_t lastSectors = (s.length / kSector) % kPieceSectors;
      for (uint32_t k = 0; k < fullPieces; ++k) {
        if (!ProgramPiece(s.address + k * kPieceBytes, image + start + uint64_t{k} * kPieceBytes,
                          kPieceSectors)) {
          if (m_pieceSetupFailed) return false;
          return Fail("I_C13",
                      Format("ISPProgramPRAM failed on Section_%d, Loop_%d", static_cast<int>(i),
                             static_cast<int>(k)),
                      false);
        }
      }
      if (lastSectors != 0) {
        if (!ProgramPiece(s.address + fullPieces * kPieceBytes,
                          image + start + uint64_t{fullPieces} * kPieceBytes, lastSectors)) {
          if (m_pieceSetupFailed) return false;
          return Fail("I_C13",
                      Format("ISPProgramPRAM_lasted failed on Section_%d", static_cast<int>(i)),
                      false);
        }
      }
    }

    // CRC loop.
    uint8_t* block = m_w.m_pWorkBuf2;
    for (size_t i = 0; i < kLoadedSections; ++i) {
      const firmware::PramSection& s = sections[i];
      if (s.length == 0) continue;
      if (!Key()) return false;
      if (!SendParameterBlock(s.address, s.length)) return false;
      if (!Key()) return false;
      std::memset(block, 0, kSector);
      if (!m_w.m_pSataCmd->VenderCheckCRC(block, 1)) {
        return Fail(
            "I_C0B",
            Format("Issue Vender_Check_CRC cmd. failed on Section_%d.", static_cast<int>(i)),
            false);
      }
      uint32_t crc = Le32(block + 8);
      if (crc != kCrcGood) {
        return Fail("I_C0Ba",
                    Format("CRC for Section_%d failed (0x%x) !!", static_cast<int>(i), crc), false);
      }
    }
    if (m_form.production) m_w.WriteReport("Load Code done.", true);

    if (!m_w.JumpToBoot(m_form.jumpDelayMs)) return Rewritten(false);
    if (!m_w.CheckRunningCode(1, false, false, std::string())) return Rewritten(true);

    if (iCodePresent) {
      const firmware::PramSection& s = sections[kLoadedSections];
      const uint8_t* data = image + firmware::kSectionDataOffset + loadedBytes;
      if (!ICodePass(data, s.length, false) || !ICodePass(data, s.length, true)) return false;
    }
    if (!m_w.GetSystemInfo()) return Rewritten(false);
    return true;
  }

 private:
  bool FileError() { return Fail("S_C04", "Read MP BIN File Error!!!", true); }

  // Sets code and message; the production form writes the failure block, the settings form
  // shows the message when `box` asks for it.
  bool Fail(const char* code, const std::string& message, bool box) {
    m_w.m_strErrorCode = code;
    m_w.m_strErrorMsg = message;
    if (m_form.production) {
      m_w.WriteErrorReport();
    } else if (box) {
      ui::MessageBox(nullptr, message, "", ui::kMbOk);
    }
    return false;
  }
  // A called operation failed: its code takes the step letter C.
  bool Rewritten(bool box) {
    std::replace(m_w.m_strErrorCode.begin(), m_w.m_strErrorCode.end(), 'x', 'C');
    if (m_form.production) {
      m_w.WriteErrorReport();
    } else if (box) {
      ui::MessageBox(nullptr, m_w.m_strErrorMsg, "", ui::kMbOk);
    }
    return false;
  }
  // The settings form shows a failure of the first key only.
  bool Key() {
    bool first = !m_keySent;
    m_keySent = true;
    return m_w.SetAPKey(true, 300) || Rewritten(first);
  }

  bool SendParameterBlock(uint32_t address, uint32_t length) {
    uint8_t* block = m_w.m_pWorkBuf2;
    std::memset(block, 0, kSector);
    PutLe32(block, address);
    PutLe32(block + 4, length);
    if (m_w.m_pSataCmd->DirectWriteSRAM(block, 1, 0, 0)) return true;
    return Fail("I_C20", "Issue DirectWriteSRAM cmd. Failed !!", false);
  }

  // False with the code already set when the key or the parameter block failed; the caller
  // reports a failed program command.
  bool ProgramPiece(uint32_t address, const uint8_t* data, uint32_t sectors) {
    m_pieceSetupFailed = false;
    if (!Key() || !SendParameterBlock(address, sectors * kSector) || !Key()) {
      m_pieceSetupFailed = true;
      return false;
    }
    return m_w.m_pSataCmd->ISPProgramPRAM(const_cast<uint8_t*>(data), sectors, 1) != 0;
  }

  bool ICodePass(const uint8_t* data, uint32_t length, bool verify) {
    uint32_t fullPieces = length / kPieceBytes;
    uint32_t lastSectors = (length / kSector) % kPieceSectors;
    for (uint32_t k = 0; k < fullPieces; ++k) {
      if (!Key()) return false;
      uint8_t* piece = const_cast<uint8_t*>(data) + uint64_t{k} * kPieceBytes;
      bool last = k + 1 == fullPieces && lastSectors == 0;
      bool sent = verify ? m_w.m_pSataCmd->ISPVerifyPRAMICode(piece, kPieceSectors,
                                                              static_cast<uint8_t>(k)) != 0
                         : m_w.m_pSataCmd->ISPProgramPRAMICode(
                               piece, kPieceSectors, static_cast<uint8_t>(k), last ? 1 : 0) != 0;
      if (!sent) {
        return verify ? Fail("I_CA6",
                             Format("Issue ISVerifyPRAM_ICode, Loop_%d Failed !!",
                                    static_cast<int>(k)),
                             false)
                      : Fail("I_CA5",
                             Format("Issue ISPProgramPRAM_ICode, Loop_%d Failed !!",
                                    static_cast<int>(k)),
                             false);
      }
    }
    if (lastSectors != 0) {
      if (!Key()) return false;
      uint8_t* piece = const_cast<uint8_t*>(data) + uint64_t{fullPieces} * kPieceBytes;
      uint8_t index = static_cast<uint8_t>(fullPieces);
      bool sent = verify ? m_w.m_pSataCmd->ISPVerifyPRAMICode(piece, lastSectors, index) != 0
                         : m_w.m_pSataCmd->ISPProgramPRAMICode(piece, lastSectors, index, 1) != 0;
      if (!sent) {
        return verify ? Fail("I_CA6", "Issue ISPVerifyPRAM_ICode, lasted Failed !!", false)
                      : Fail("I_CA5", "Issue ISPProgramPRAM_ICode, lasted Failed !!", false);
      }
    }
    return true;
  }

  CSlotWorker& m_w;
  DownloadForm m_form;
  // The last ProgramPiece failed before its program command, with the failure reported.
  bool m_pieceSetupFailed = false;
  bool m_keySent = false;
};

}  // namespace

namespace {

// The production form of the download: IspToPram, or IspMPBinCode when wantedType is given.
bool ProductionPramLoad(CSlotWorker& w, bool rdt, const std::string* wantedType) {
  if (!w.BuffersReady()) {
    w.WriteErrorReport();
    return false;
  }
  w.m_clkIspStart = platform::ProgramClock();
  int64_t start = w.m_clkIspStart;

  std::string path = driveini::ReadTrimmed(g_ParamIniPath, "Device Info",
                                           rdt ? "ISP_RDTBINCode" : "ISP_MPBINCode", "", 260);
  w.WriteReport(path, true);
  firmware::ImageLoadForm form;
  form.stepLetter = 'C';
  form.retryLine = "ISPPRAM, retry Create BIN File handle!!";
  auto chooseType = [&](const std::vector<uint8_t>&) {
    if (wantedType != nullptr) {
      platform::OutputDebugStringA(wantedType->c_str());
      return *wantedType;
    }
    std::string type = driveini::ReadText(g_ParamFDBIniPath, "Flash Info",
                                          rdt ? "Flh_RDTBinType" : "Flh_MPBinType", "", 260);
    int ceLimit = driveini::ReadInt(g_ParamFDBIniPath, "Flash Info", "Flash2ndBinCELimit", 0);
    if (ceLimit >= 1 && ceLimit <= 16 && w.m_nCECount > static_cast<uint32_t>(ceLimit)) {
      type = driveini::ReadText(g_ParamFDBIniPath, "Flash Info",
                                rdt ? "Flash2ndRDTBinType" : "Flash2ndMPBinType", "", 260);
    }
    return TrimRight(type);
  };
  if (firmware::LoadImageFile(w, path, form, chooseType) != firmware::ImageLoad::kOk) {
    w.WriteErrorReport();
    return false;
  }

  if (!w.BINHeaderCheck(w.m_pDataBufA, w.m_nImageLength, firmware::kSumPramCode, rdt)) {
    std::replace(w.m_strErrorCode.begin(), w.m_strErrorCode.end(), 'x', 'C');
    w.WriteErrorReport();
    return false;
  }
  DownloadForm download;
  download.production = true;
  int delay = driveini::ReadInt(g_ParamIniPath, "Options", "LoadBCodeDelayTime", 1500);
  download.jumpDelayMs = delay > 0 ? static_cast<uint32_t>(delay) : 0;
  PramDownload steps(w, download);
  if (!steps.Run()) return false;
  w.m_clkIspEnd = platform::ProgramClock();
  w.m_dIspSeconds = static_cast<double>(w.m_clkIspEnd - start) / 1000.0;
  w.WriteReport(Format("ISP Program PRAM OK- Total take %2.3f sec.", w.m_dIspSeconds));
  return true;
}

}  // namespace

bool CSlotWorker::IspToPram(bool rdt) { return ProductionPramLoad(*this, rdt, nullptr); }

bool CSlotWorker::IspMPBinCode(const std::string& type) {
  return ProductionPramLoad(*this, false, &type);
}

bool CSlotWorker::IspMpBinToPram(std::string binFile, bool binTypeLookup) {
  if (!BuffersReady()) return false;
  WriteReport(binFile, true);
  firmware::ImageLoadForm form;
  form.stepLetter = 'C';
  form.openRounds = 1;
  form.alternativePath = false;
  form.detailedOpenMessage = false;
  form.checksumMessage = "MP Bin Code Fail!!!";
  form.failureBox = true;
  auto chooseType = [&](const std::vector<uint8_t>& content) {
    if (!binTypeLookup) {
      return TrimRight(
          driveini::ReadText(g_ParamFDBIniPath, "Flash Info", "Flh_MPBinType", "", 260));
    }
    if (!GetFlashID(false, false)) return std::string();
    std::string flashInfo =
        Format("%s\\Configuration\\System\\FlashInfo.ini", GetProgramFolder().c_str());
    if (platform::FileExists(flashInfo) &&
        driveini::ReadInt(kRUZeriSettingPath, "General Info", "UseFlashDBFile", 0) != 0) {
      return LookupFlashInfoBinType(m_strFlashID);
    }
    return firmware::FindPackageTypeForFlashId(content.data(), content.size(), m_strFlashID);
  };
  if (firmware::LoadImageFile(*this, binFile, form, chooseType) != firmware::ImageLoad::kOk) {
    return false;
  }
  // The settings pages load whatever sums the image carries.
  if (!BINHeaderCheck(m_pDataBufA, m_nImageLength, 4, false)) {
    std::replace(m_strErrorCode.begin(), m_strErrorCode.end(), 'x', 'C');
    ui::MessageBox(nullptr, m_strErrorMsg, "", ui::kMbOk);
    return false;
  }
  DownloadForm download;
  download.production = false;
  download.jumpDelayMs = 5000;
  PramDownload steps(*this, download);
  return steps.Run();
}
