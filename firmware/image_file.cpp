#include "firmware/image_file.h"

#include <cstdio>

#include "platform/file_ops.h"

namespace firmware {

ImageFileRead ReadImageFile(const std::string& path, std::vector<uint8_t>* bytes,
                            uint32_t* fileSize, uint32_t* readCount) {
  std::FILE* file = platform::OpenFile(path, "rb");
  if (file == nullptr) return ImageFileRead::kOpenFailed;
  ImageFileRead result = ImageFileRead::kOk;
  long end = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) end = std::ftell(file);
  if (end < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
    result = ImageFileRead::kSeekFailed;
  } else if (static_cast<uint64_t>(end) > kMaxImageFileSize) {
    result = ImageFileRead::kTooLarge;
  } else {
    bytes->assign(static_cast<size_t>(end), 0);
    size_t got = end ? std::fread(bytes->data(), 1, bytes->size(), file) : 0;
    if (std::ferror(file)) result = ImageFileRead::kReadFailed;
    bytes->resize(got);
    *fileSize = static_cast<uint32_t>(end);
    *readCount = static_cast<uint32_t>(got);
  }
  std::fclose(file);
  return result;
}

}  // namespace firmware
