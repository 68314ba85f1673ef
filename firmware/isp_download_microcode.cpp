// The MP firmware image sent with the standard DOWNLOAD MICROCODE command (offsets, mode 3)
// instead of the controller's vendor download.
#include <cstring>
#include <vector>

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
#include "platform/win_error.h"
#include "ui/backend.h"

namespace {

// One DOWNLOAD MICROCODE piece: 128 sectors.
constexpr uint32_t kPieceSectors = 128;
constexpr uint32_t kPieceBytes = kPieceSectors * 512;

std::string TrimRight(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

}  // namespace

bool CSlotWorker::IspMpBinByDownloadMicrocode() {
  m_clkIspStart = platform::ProgramClock();
  auto fail = [&](const char* code, const std::string& message) {
    m_strErrorCode = code;
    m_strErrorMsg = message;
    WriteErrorReport();
    return false;
  };
  if (!BuffersReady()) return fail("I_x51", "Cannot allocate page memory !");

  std::string path =
      TrimRight(driveini::ReadText(g_ParamIniPath, "Device Info", "ISP_MPBINCode", "", 260));
  std::string altPath = g_CurrentFolder + path.substr(path.find_last_of('\\') + 1);
  std::vector<uint8_t> content;
  uint32_t fileSize = 0;
  uint32_t readCount = 0;
  firmware::ImageFileRead read = firmware::ReadImageFile(path, &content, &fileSize, &readCount);
  if (read == firmware::ImageFileRead::kOpenFailed) {
    read = firmware::ReadImageFile(altPath, &content, &fileSize, &readCount);
  }
  if (read == firmware::ImageFileRead::kOpenFailed) {
    m_dwLastSysError = platform::GetLastError();
    return fail("S_F01", "Create MP BIN File handle Failed: INVALID_HANDLE_VALUE.");
  }
  if (read == firmware::ImageFileRead::kSeekFailed) {
    return fail("S_F01", "Set MP BIN File Pointer Failed: INVALID_SET_FILE_POINTER");
  }
  if (read != firmware::ImageFileRead::kOk) return fail("S_F04", "Read MP BIN File Error!!!");

  if (!UnwrapBinFile(&content, &fileSize, &readCount)) {
    ui::MessageBox(nullptr, "MP Bin Code Fail!", "", ui::kMbOk);
    return fail("S_F04", "MP Bin Code Fail!");
  }
  if (readCount == 0) return fail("S_F04", "Read MP BIN File fail: Byte=0.");
  if (readCount != fileSize) {
    return fail("S_F04", Format("Read MP BIN File fail: Read Byte(%ld) != filesize",
                                static_cast<long>(readCount)));
  }

  std::string type =
      TrimRight(driveini::ReadText(g_ParamFDBIniPath, "Flash Info", "Flh_MPBinType", "", 260));
  // A "PS" file is the image; a package gives the entry of the type. The image goes into a
  // buffer of its own, of whole sectors so that the last piece never reads past it: it may be
  // larger than the work buffers (the file itself is bounded by the reader).
  size_t imageOffset = 0;
  size_t imageLength = content.size();
  if (!(content.size() >= 2 && content[0] == 'P' && content[1] == 'S')) {
    firmware::PackageImage chosen;
    if (!firmware::FindPackageImage(content.data(), content.size(), type, &chosen)) {
      return fail("S_F04", Format("Read MP BIN File fail: Read Byte(%ld) != filesize",
                                  static_cast<long>(readCount)));
    }
    imageOffset = chosen.offset;
    imageLength = chosen.found ? chosen.length : 0;
  }
  uint32_t sectors = static_cast<uint32_t>(imageLength / 512 + (imageLength % 512 ? 1 : 0));
  std::vector<uint8_t> image(size_t{sectors} * 512, 0);
  if (imageLength) std::memcpy(image.data(), content.data() + imageOffset, imageLength);
  content = std::vector<uint8_t>();
  m_nImageLength = static_cast<uint32_t>(imageLength);

  if (!BINHeaderCheck(image.data(), static_cast<uint32_t>(imageLength), firmware::kSumNormalCode,
                      false)) {
    ReplaceStepLetter(m_strErrorCode, 'F');
    WriteErrorReport();
    return false;
  }

  // Pieces of 128 sectors (65,536 bytes), the offset counted in 512-byte blocks.
  uint32_t fullPieces = sectors / kPieceSectors;
  uint32_t lastSectors = sectors % kPieceSectors;
  for (uint32_t i = 0; i < fullPieces; ++i) {
    if (!m_pSataCmd->DownloadMicrocode(image.data() + size_t{i} * kPieceBytes, kPieceSectors,
                                       i * kPieceSectors)) {
      return fail("I_F42", Format("DownLoadMicroCode Failed, loop-%d !!", static_cast<int>(i)));
    }
  }
  if (lastSectors != 0 &&
      !m_pSataCmd->DownloadMicrocode(image.data() + size_t{fullPieces} * kPieceBytes, lastSectors,
                                     fullPieces * kPieceSectors)) {
    return fail("I_F42", "DownLoadMicroCode Failed !!");
  }

  if (!gbU2AMode) {
    // The new code runs after a power cycle of the tester port; its result is not judged.
    PowerOnCard(0, true, 0, m_bDevSlp != 0);
    PowerOnCard(1, true, 0, m_bDevSlp != 0);
  }
  m_clkIspEnd = platform::ProgramClock();
  m_dIspSeconds = static_cast<double>(m_clkIspEnd - m_clkIspStart) / 1000.0;
  WriteReport(Format("DownLoadMicroCode OK- Total take %.3f sec.", m_dIspSeconds));
  return true;
}
