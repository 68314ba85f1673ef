// Evidence for failure analysis: the flash-ID table of all CEs in the slot report, and a block
// of drive data saved to a file.
#include <cstdio>

#include "drive/slot_worker.h"
#include "platform/file_ops.h"
#include "platform/format.h"

void CSlotWorker::PrintScanAllFlashIDTable() {
  WriteReport("", true);
  WriteReport("Print ScanAllFlashID Table as following:", true);
  for (int ce = 0; ce < 64; ++ce) {
    const uint8_t* e = m_FlashIDTable + ce * 8;
    WriteReport(Format("     CE_%d: %02x_%02x_%02x_%02x_%02x_%02x_%02x_%02x", ce, e[0], e[1], e[2],
                       e[3], e[4], e[5], e[6], e[7]),
                true);
  }
}

bool CSlotWorker::SaveBufferToFile(const std::string& fileName, const uint8_t* buffer,
                                   uint32_t length) {
  std::FILE* file = platform::OpenFile(fileName, "wb");
  if (file == nullptr) {
    Fail("A_x08", Format("Open saving file-%s Failed", fileName.c_str()));
    return false;
  }
  // A short write or a failed close loses data: the file is not a good record then.
  bool written =
      length == 0 || (buffer != nullptr && std::fwrite(buffer, 1, length, file) == length);
  bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    Fail("A_x08", Format("Open saving file-%s Failed", fileName.c_str()));
    return false;
  }
  return true;
}
