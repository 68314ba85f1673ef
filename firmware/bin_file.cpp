// The device object's side of a firmware image file: frame check, header check, and the
// unwrapping steps every loader runs on a file it has read whole (see firmware/bin_image.h for
// the layouts).
#include <algorithm>
#include <cstring>

#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "firmware/bin_image.h"

bool CSlotWorker::CheckFrameMarkers(const uint8_t* data, uint32_t length, uint32_t expectedLength) {
  if (data == nullptr || length != expectedLength || length < 4) return false;
  m_FrameMarker[1] = data[1];
  m_FrameMarker[2] = data[length - 2];
  m_bFrameCode = data[1];
  return data[0] == m_FrameMarker[0] && data[length - 1] == m_FrameMarker[3] &&
         data[1] == data[length - 2];
}

bool CSlotWorker::BINHeaderCheck(const uint8_t* image, uint32_t imageLength, uint32_t sumMode,
                                 bool mustBeRdt) {
  // The check fills the sizes only once it reaches its size step, even when a later step fails;
  // a check that ends before that leaves the sizes of the last one that got there.
  firmware::BinHeaderInfo sizes;
  sizes.pramCodeSize = m_dwPramCodeSize;
  sizes.normalCodeSize = m_dwNormalCodeSize;
  std::string message;
  bool passed = image != nullptr &&
                firmware::CheckBinHeader(image, imageLength, sumMode, mustBeRdt, &sizes, &message);
  m_dwPramCodeSize = sizes.pramCodeSize;
  m_dwNormalCodeSize = sizes.normalCodeSize;
  if (passed) return true;
  if (image == nullptr) message = "BINHeaderCheck: Invalid Header(Don't have 55AA) !!!";
  m_strErrorCode = "S_x06";
  m_strErrorMsg = message;
  return false;
}

bool CSlotWorker::UnwrapBinFile(std::vector<uint8_t>* content, uint32_t* fileSize,
                                uint32_t* readCount) {
  if (CheckFrameMarkers(content->data(), *fileSize, *readCount)) {
    content->erase(content->end() - 2, content->end());
    content->erase(content->begin(), content->begin() + 2);
    *fileSize -= 4;
    *readCount -= 4;
  }
  // The content is what the read delivered, never more than the file size says.
  content->resize(std::min<size_t>(content->size(), *fileSize));
  if (driveini::ReadInt(g_ParamIniPath, "Device Info", "STR_Bin_En", 0) != 0) return true;
  firmware::Scramble(content->data(), content->size());
  return firmware::ChecksumMatches(content->data(), content->size());
}

bool CSlotWorker::SelectBinImage(const std::vector<uint8_t>& content,
                                 const std::string& wantedType) {
  m_nImageLength = 0;
  if (m_pDataBufA == nullptr) return false;
  size_t offset = 0;
  size_t length = content.size();
  if (!(content.size() >= 2 && content[0] == 'P' && content[1] == 'S')) {
    firmware::PackageImage chosen;
    if (!firmware::FindPackageImage(content.data(), content.size(), wantedType, &chosen)) {
      return false;
    }
    offset = chosen.offset;
    length = chosen.found ? chosen.length : 0;
  }
  if (length > kDataBufferASize) return false;
  if (length) std::memcpy(m_pDataBufA, content.data() + offset, length);
  m_nImageLength = static_cast<uint32_t>(length);
  return true;
}
