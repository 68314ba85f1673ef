// In-system programming of a firmware image's normal code into flash, and the check of the code
// in flash against the MP image.
//
// Transfer units of the normal code (sectors of 512 bytes, the code padded with zeros to whole
// sectors so that a last partial sector is written and compared too):
//   seed       sectors 0-31                 VenderSendSeed (0x80), 32 sectors
//   chunk c    128 sectors from 32 + 128c   VenderSendBinfile (0x82), LBA mid c, LBA high 1
//   remainder  the sectors after the chunks VenderSendBinfile, LBA mid = chunk count, LBA high 1
// Read-back (ISPVerifyFlash, 0x31): LBA mid 0 / high 0 the seed region, mid c / high 1 chunk c.
#include <cstring>
#include <string>

#include "device/route_state.h"
#include "device/sata_cmd.h"
#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "drive/step_letter.h"
#include "firmware/bin_image.h"
#include "firmware/image_file.h"
#include "platform/clock.h"
#include "platform/format.h"

namespace {

constexpr uint32_t kSector = 512;
constexpr uint32_t kSeedSectors = 32;
constexpr uint32_t kSeedBytes = kSeedSectors * kSector;
constexpr uint32_t kChunkSectors = 128;
constexpr uint32_t kChunkBytes = kChunkSectors * kSector;
constexpr uint32_t kKeyDelayMs = 300;
constexpr uint8_t kCrcGood = 0xBB;
constexpr uint8_t kBodyHigh = 1;

std::string TrimRight(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

// The normal code of the image in the image buffer, cut into its transfer units.
struct NormalCode {
  const uint8_t* data = nullptr;  // seed first
  uint32_t chunks = 0;
  uint32_t remainderSectors = 0;
  const uint8_t* Chunk(uint32_t c) const {
    return data + kSeedBytes + static_cast<size_t>(c) * kChunkBytes;
  }
};

class FlashStep {
 public:
  explicit FlashStep(CSlotWorker& w) : m_w(w) {}

  bool Fail(const char* code, const std::string& message) {
    m_w.m_strErrorCode = code;
    m_w.m_strErrorMsg = message;
    m_w.WriteErrorReport();
    return false;
  }
  // A shared routine failed: its code takes the step letter F.
  bool Failed() {
    ReplaceStepLetter(m_w.m_strErrorCode, 'F');
    m_w.WriteErrorReport();
    return false;
  }
  bool Key() { return m_w.SetAPKey(true, kKeyDelayMs) || Failed(); }

  // Loads the image; on success code describes its normal code, padded in the image buffer.
  bool Load(const std::string& path, const firmware::ImageLoadForm& form,
            const firmware::ImageTypeChooser& chooseType, bool rdt, NormalCode* code) {
    firmware::ImageLoad load = firmware::LoadImageFile(m_w, path, form, chooseType);
    if (load == firmware::ImageLoad::kTooLarge) {
      return Fail("S_F06", "Image too large for the download buffer !!!");
    }
    if (load != firmware::ImageLoad::kOk) {
      m_w.WriteErrorReport();
      return false;
    }
    if (!m_w.BINHeaderCheck(m_w.m_pDataBufA, m_w.m_nImageLength, firmware::kSumNormalCode, rdt)) {
      return Failed();
    }
    uint64_t start = firmware::kBinHeaderSize + uint64_t{m_w.m_dwPramCodeSize};
    uint64_t size = m_w.m_dwNormalCodeSize;
    uint64_t padded = (size + kSector - 1) / kSector * kSector;
    if (size < kSeedBytes) {
      return Fail("S_F06", Format("Normal code shorter than the seed (%u bytes) !!!",
                                  static_cast<unsigned>(size)));
    }
    if (start + size > m_w.m_nImageLength || start + padded > CSlotWorker::kDataBufferASize) {
      return Fail("S_F06", "Image too large for the download buffer !!!");
    }
    std::memset(m_w.m_pDataBufA + start + size, 0, static_cast<size_t>(padded - size));
    uint32_t body = static_cast<uint32_t>(padded / kSector) - kSeedSectors;
    code->data = m_w.m_pDataBufA + start;
    code->chunks = body / kChunkSectors;
    code->remainderSectors = body % kChunkSectors;
    return true;
  }

  bool SendSeed(const NormalCode& code) {
    if (!Key()) return false;
    if (!m_w.m_pSataCmd->VenderSendSeed(const_cast<uint8_t*>(code.data), kSeedSectors)) {
      return Fail("I_F0A", "issue Vender_Send_Seed command Failed !!");
    }
    return true;
  }

  // Reads the seed region back (the header check of the flash code) and the card state.
  bool ReadHeader(uint32_t sectors) {
    if (!Key()) return false;
    if (!m_w.m_pSataCmd->ISPVerifyFlash(m_w.m_pDataBufB, sectors, 0, 0)) {
      return Fail("I_F29", "issue ISPVerifyFlash_Header failed !!!");
    }
    if (!m_w.GetCardState(nullptr, nullptr, true)) return Failed();
    if (!gbU2AMode && m_w.m_CardState[14] != kCrcGood) {
      return Fail("I_F29",
                  Format("ISPVerifyFlash_compare Header Failed (0x%02x)!!", m_w.m_CardState[14]));
    }
    return true;
  }

  // Reads every chunk and the remainder back and compares them with the image.
  bool Compare(const NormalCode& code) {
    uint8_t* back = m_w.m_pDataBufB;
    for (uint32_t c = 0; c < code.chunks; ++c) {
      if (!Key()) return false;
      std::memset(back, 0, kChunkBytes);
      if (!m_w.m_pSataCmd->ISPVerifyFlash(back, kChunkSectors, static_cast<uint8_t>(c),
                                          kBodyHigh)) {
        return Fail("I_F29", Format("issue ISPVerifyFlash_loop:%d Failed !!", static_cast<int>(c)));
      }
      if (std::memcmp(back, code.Chunk(c), kChunkBytes) != 0) {
        return Fail("I_F29", Format("Compare Flash Code_loop:%d Failed !", static_cast<int>(c)));
      }
    }
    if (code.remainderSectors == 0) return true;
    if (!Key()) return false;
    uint32_t bytes = code.remainderSectors * kSector;
    std::memset(back, 0, bytes);
    if (!m_w.m_pSataCmd->ISPVerifyFlash(back, code.remainderSectors,
                                        static_cast<uint8_t>(code.chunks), kBodyHigh)) {
      return Fail("I_F29", "issue ISPVerifyFlash_remainder Failed !!");
    }
    if (std::memcmp(back, code.Chunk(code.chunks), bytes) != 0) {
      return Fail("I_F29", "Compare Flash Code_remainder Failed !");
    }
    return true;
  }

 private:
  CSlotWorker& m_w;
};

}  // namespace

bool CSlotWorker::IspToFlash(bool rdt, bool shortRun, std::string binType) {
  int64_t start = platform::ProgramClock();
  if (!BuffersReady()) {
    WriteErrorReport();
    return false;
  }
  FlashStep step(*this);
  std::string path = TrimRight(driveini::ReadText(
      g_ParamIniPath, "Device Info", rdt ? "ISP_RDTBINCode" : "ISP_MPBINCode", "", 255));
  WriteReport(path, true);
  firmware::ImageLoadForm form;
  form.stepLetter = 'F';
  form.retryLine = "ISPFlash, retry Create BIN File handle!!";
  auto chooseType = [&](const std::vector<uint8_t>&) {
    std::string type = driveini::ReadText(g_ParamFDBIniPath, "Flash Info",
                                          rdt ? "Flh_RDTBinType" : "Flh_MPBinType", "", 260);
    int limit = driveini::ReadInt(g_ParamFDBIniPath, "Flash Info", "Flash2ndBinCELimit", 0);
    if (limit >= 1 && limit <= 16 && m_nCECount > static_cast<uint32_t>(limit)) {
      type = driveini::ReadText(g_ParamFDBIniPath, "Flash Info",
                                rdt ? "Flash2ndRDTBinType" : "Flash2ndMPBinType", "", 260);
    }
    type = TrimRight(type);
    if (!binType.empty()) type = binType;
    WriteReport(Format("New Bin Type = %s", type.c_str()), true);
    return type;
  };
  NormalCode code;
  if (!step.Load(path, form, chooseType, rdt, &code)) return false;

  // Seed and body.
  if (!step.SendSeed(code)) return false;
  for (uint32_t c = 0; c < code.chunks; ++c) {
    if (!step.Key()) return false;
    if (!m_pSataCmd->VenderSendBinfile(const_cast<uint8_t*>(code.Chunk(c)), kChunkSectors,
                                       static_cast<uint8_t>(c), kBodyHigh)) {
      return step.Fail("I_F0C",
                       Format("issue Vender_Send_Binfile_loop:%d Failed !!", static_cast<int>(c)));
    }
  }
  if (code.remainderSectors != 0) {
    if (!step.Key()) return false;
    if (!m_pSataCmd->VenderSendBinfile(const_cast<uint8_t*>(code.Chunk(code.chunks)),
                                       code.remainderSectors, static_cast<uint8_t>(code.chunks),
                                       kBodyHigh)) {
      return step.Fail("I_F0C", "issue Vender_Send_Binfile_remainder Failed !!");
    }
  }
  if (!GetCardState(nullptr, nullptr, true)) return step.Failed();
  if (!gbU2AMode && m_CardState[14] != kCrcGood) {
    return step.Fail("I_F0C",
                     Format("CRC fail after Send_Binfile (LBA Hi=0x%x) !!", m_CardState[14]));
  }

  // Program, then wait for the drive.
  if (!step.Key()) return false;
  if (!m_pSataCmd->ISPProgramFlash()) {
    return step.Fail("I_F28", "Issue ISPProgramFlash Command failed !!");
  }
  uint8_t state = 0;
  int polled = PowerReset(&state, 30);
  if (polled == 0) {
    return step.Fail("I_F24",
                     Format("After issue ISPProgramFlash, Device status(%02x) failed !!", state));
  }
  if (polled == 2) {
    return step.Fail(
        "I_F87",
        Format("After issue ISPProgramFlash, polling Device status(%02x) TimeOut(30sec) !!",
               state));
  }

  // Read back.
  if (!step.ReadHeader(8) || !step.Compare(code)) return false;

  // Restart on the new code.
  int delay = driveini::ReadInt(g_ParamIniPath, "Options", "LoadFCodeDelayTime", 1500);
  if (!JumpToBoot(delay > 0 ? static_cast<uint32_t>(delay) : 0)) return step.Failed();
  bool keyed = false;
  for (int attempt = 0; attempt < 3 && !keyed; ++attempt) {
    keyed = SetAPKey(true, kKeyDelayMs);
    if (!keyed) platform::Sleep(100);
  }
  if (!keyed) {
    m_strErrorMsg = "ISP-Flash, after ISPJump, AP-Key Failed !!";
    return step.Failed();
  }
  if (shortRun) {
    WriteReport("Short, skip check running code!!", true);
  } else {
    if (!CheckRunningCode(2, false, false, std::string())) return step.Failed();
    if (!step.Key()) return false;
  }
  double seconds = static_cast<double>(platform::ProgramClock() - start) / 1000.0;
  WriteReport(Format(rdt ? "ISP RDT Firmware OK- Total take %.3f sec."
                         : "ISP Normal Firmware OK- Total take %.3f sec.",
                     seconds));
  return true;
}

bool CSlotWorker::VerifyFlashCode() {
  int64_t start = platform::ProgramClock();
  if (!BuffersReady()) {
    WriteErrorReport();
    return false;
  }
  FlashStep step(*this);
  std::string path =
      TrimRight(driveini::ReadText(g_ParamIniPath, "Device Info", "ISP_MPBINCode", "", 255));
  firmware::ImageLoadForm form;
  form.stepLetter = 'F';
  form.openRounds = 1;
  form.detailedOpenMessage = false;
  form.checksumMessage = "MP Bin Code Fail!";
  form.checksumBox = false;
  auto chooseType = [](const std::vector<uint8_t>&) {
    return TrimRight(driveini::ReadText(g_ParamFDBIniPath, "Flash Info", "Flh_MPBinType", "", 260));
  };
  NormalCode code;
  if (!step.Load(path, form, chooseType, false, &code)) return false;
  if (!step.SendSeed(code) || !step.ReadHeader(kSeedSectors) || !step.Compare(code)) return false;
  double seconds = static_cast<double>(platform::ProgramClock() - start) / 1000.0;
  WriteReport(Format("Verify Firmware code on Flash OK- Total take %.3f sec.", seconds));
  return true;
}
