#include "firmware/image_file.h"

#include <cstdio>

#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "firmware/bin_image.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/win_error.h"
#include "ui/backend.h"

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

namespace firmware {

ImageLoad LoadImageFile(CSlotWorker& worker, const std::string& path, const ImageLoadForm& form,
                        const ImageTypeChooser& chooseType) {
  std::string code01 = Format("S_%c01", form.stepLetter);
  std::string code04 = Format("S_%c04", form.stepLetter);
  auto fail = [&](const std::string& code, const std::string& message, bool box) {
    worker.m_strErrorCode = code;
    worker.m_strErrorMsg = message;
    if (box) ui::MessageBox(nullptr, message, "", ui::kMbOk);
    return ImageLoad::kFailed;
  };

  std::string altPath = g_CurrentFolder + path.substr(path.find_last_of('\\') + 1);
  std::vector<uint8_t> content;
  uint32_t fileSize = 0;
  uint32_t readCount = 0;
  ImageFileRead read = ImageFileRead::kOpenFailed;
  for (int round = 0; round < form.openRounds && read == ImageFileRead::kOpenFailed; ++round) {
    read = ReadImageFile(path, &content, &fileSize, &readCount);
    if (read == ImageFileRead::kOpenFailed && form.alternativePath) {
      read = ReadImageFile(altPath, &content, &fileSize, &readCount);
    }
    if (read == ImageFileRead::kOpenFailed) {
      worker.m_dwLastSysError = platform::GetLastError();
      if (form.retryLine != nullptr) worker.WriteReport(form.retryLine, true);
    }
  }
  if (read == ImageFileRead::kOpenFailed) {
    if (!form.detailedOpenMessage) {
      return fail(code01, "Create MP BIN File handle Failed: INVALID_HANDLE_VALUE.",
                  form.failureBox);
    }
    return fail(code01,
                Format("Create MP BIN File handle Failed: INVALID_HANDLE_VALUE. ErrorCode : %d "
                       "\r\n     %s\r\n     %s",
                       static_cast<int>(worker.m_dwLastSysError), path.c_str(), altPath.c_str()),
                form.failureBox);
  }
  if (read == ImageFileRead::kSeekFailed) {
    return fail(code01, "Set MP BIN File Pointer Failed: INVALID_SET_FILE_POINTER",
                form.failureBox);
  }
  if (read != ImageFileRead::kOk) return fail(code04, "Read MP BIN File Error!!!", form.failureBox);

  if (!worker.UnwrapBinFile(&content, &fileSize, &readCount)) {
    return fail(code04, form.checksumMessage, form.checksumBox);
  }
  if (readCount == 0) return fail(code04, "Read MP BIN File fail: Byte=0.", form.failureBox);
  if (readCount != fileSize) {
    return fail(
        code04,
        Format("Read MP BIN File fail: Read Byte(%ld) != filesize", static_cast<long>(readCount)),
        form.failureBox);
  }

  bool single = content.size() >= 2 && content[0] == 'P' && content[1] == 'S';
  std::string type;
  size_t length = content.size();
  if (!single) {
    type = chooseType ? chooseType(content) : std::string();
    PackageImage chosen;
    if (!FindPackageImage(content.data(), content.size(), type, &chosen)) {
      return fail(code04, "Read MP BIN File Error!!!", form.failureBox);
    }
    length = chosen.found ? chosen.length : 0;
  }
  if (length > CSlotWorker::kDataBufferASize) {
    fail(code04, "Read MP BIN File Error!!!", form.failureBox);
    return ImageLoad::kTooLarge;
  }
  if (!worker.SelectBinImage(content, type)) {
    return fail(code04, "Read MP BIN File Error!!!", form.failureBox);
  }
  return ImageLoad::kOk;
}

}  // namespace firmware
