#include "settings/image_check.h"

#include <vector>

#include "firmware/bin_image.h"
#include "firmware/image_file.h"
#include "platform/format.h"
#include "platform/paths.h"
#include "settings/flash_list.h"
#include "ui/backend.h"

namespace settings {

namespace {

uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

std::string WithPath(const char* fmt, const std::string& path) {
  if (std::string(fmt).find("%s") == std::string::npos) return fmt;
  return platform::Format(fmt, path.c_str());
}

// One image of `length` bytes.
bool CheckImage(const uint8_t* img, uint64_t length, const ImageCheckForm& form,
                const std::string& path, std::string* message, ImageCheckFacts* facts) {
  if (length < firmware::kBinHeaderSize) {
    *message = WithPath(form.readMessage, path);
    return false;
  }
  if (form.check55Aa && (img[510] != 0x55 || img[511] != 0xAA)) {
    *message = platform::Format("Invalid Header(Don't matched 55AA) !!!\n%c%c-%x%x", img[0], img[1],
                                img[510], img[511]);
    return false;
  }
  if (form.checkIcType) {
    int ic = (img[2] << 8) | img[3];
    if (ic != 3111) {
      *message = platform::Format("IC Type on Header NOT %d (%d) !!!\n", 3111, ic);
      return false;
    }
  }
  if (!form.loadChecks) return true;
  if (form.requireRdt && !(img[97] == 'R' && img[98] == 'D' && img[99] == 'T')) {
    *message = platform::Format("Invalid BIN Header(%c%c%c) !!!\nMust Mark RDT", img[97], img[98],
                                img[99]);
    return false;
  }
  const uint64_t p = Be32(&img[7]);
  const uint64_t n = Be32(&img[14]);
  facts->pramSize = static_cast<uint32_t>(p);
  facts->normalSize = static_cast<uint32_t>(n);
  const uint64_t body = length - 512;
  bool sizeOk = p + n == body || (form.allowRdtPad && length >= 1024 && p + n == length - 1024);
  if (!sizeOk) {
    *message =
        platform::Format("Check File Size NOT matched: %ld != %ld+%ld !!!\n",
                         static_cast<long>(body), static_cast<long>(p), static_cast<long>(n));
    return false;
  }
  uint16_t pramStored = static_cast<uint16_t>((img[11] << 8) | img[12]);
  uint16_t pram = ByteSum16(img + 512, p);
  if (pram != pramStored) {
    *message = platform::Format(form.pramSumMessage, pram, pramStored);
    return false;
  }
  uint16_t normalStored = static_cast<uint16_t>((img[18] << 8) | img[19]);
  uint16_t normal = ByteSum16(img + 512 + p, n);
  if (normal != normalStored) {
    *message =
        platform::Format("Normal Code CHKSUM NOT matched (%04x-%04x) !!!\n", normal, normalStored);
    return false;
  }
  if (form.requireU && img[4] != 'U') {
    *message = platform::Format("Load Bin File NOT UltraMLC FW (%c) !!!\n", img[4]);
    return false;
  }
  return true;
}

}  // namespace

ImageCheckForm MpLoadForm() { return ImageCheckForm{}; }

ImageCheckForm BurnInLoadForm() {
  ImageCheckForm f;
  f.check55Aa = false;
  f.allowRdtPad = true;
  f.openMessage = "Open BurnIn Binary File Failed !!\nMP BIN File: %s";
  f.sizeMessage = "File Size of BurnIn BIN Code = 0 !!!\nMP BIN File: %s";
  f.readMessage = "Read BurnIn BIN Code Failed !!!\nBurnIn BIN File: %s";
  f.checksumMessage = "MP Bin Code Fail!!";
  f.markMessage = "Read BurnIn BIN Code Failed !!!\nBurnIn BIN File: %s";
  f.pramSumMessage = "BurnIn FW CHKSUM NOT matched (%04x-%04x) !!!\n";
  return f;
}

ImageCheckForm MpSaveCheckForm() {
  ImageCheckForm f;
  f.loadChecks = false;
  f.checkIcType = true;
  f.markMessage = f.readMessage;
  return f;
}

uint16_t ByteSum16(const uint8_t* bytes, uint64_t count) {
  // The sum modulo 65536 is the low half of the whole sum.
  uint64_t sum = 0;
  for (uint64_t i = 0; i < count; ++i) sum += bytes[i];
  return static_cast<uint16_t>(sum & 0xFFFF);
}

bool ImageNameMatches(const std::string& fileName, char mark) {
  return fileName.size() >= 6 && fileName.compare(0, 5, "15002") == 0 && fileName[5] == mark;
}

bool CheckImageFile(const std::string& path, const ImageCheckForm& form, std::string* message,
                    ImageCheckFacts* facts) {
  ImageCheckFacts scratch;
  if (!facts) facts = &scratch;
  std::vector<uint8_t> bytes;
  uint32_t fileSize = 0;
  uint32_t readCount = 0;
  firmware::ImageFileRead read = firmware::ReadImageFile(path, &bytes, &fileSize, &readCount);
  if (read == firmware::ImageFileRead::kOpenFailed) {
    *message = WithPath(form.openMessage, path);
    return false;
  }
  if (read == firmware::ImageFileRead::kSeekFailed || (fileSize == 0 && form.emptyIsSizeError)) {
    *message = WithPath(form.sizeMessage, path);
    return false;
  }
  if (read != firmware::ImageFileRead::kOk || readCount == 0) {
    *message = WithPath(form.readMessage, path);
    return false;
  }
  const uint8_t* data = bytes.data();
  uint64_t length = readCount;
  if (IsWrappedBinImage(data, readCount, fileSize)) {
    facts->framed = true;
    facts->frameBytes[0] = data[1];
    facts->frameBytes[1] = data[fileSize - 2];
    data += 2;
    length -= 4;
  }
  std::vector<uint8_t> payload(data, data + length);
  if (form.scrambled) {
    firmware::Scramble(payload.data(), payload.size());
    if (!firmware::ChecksumMatches(payload.data(), payload.size())) {
      *message = form.checksumMessage;
      return false;
    }
  }
  const uint8_t* p = payload.data();
  const uint64_t size = payload.size();
  if (size >= 2 && p[0] == 'P' && p[1] == 'S') return CheckImage(p, size, form, path, message, facts);
  if (size < 48 || !platform::EqualsNoCase(std::string(p + 8, p + 14), "Kestro")) {
    *message = WithPath(form.markMessage, path);
    return false;
  }
  const uint64_t images = Be32(p);
  const uint64_t records = Be32(p + 4);
  const uint64_t directory = 48 + 64 * records;
  if (directory + 16 * images > size) {
    *message = WithPath(form.readMessage, path);
    return false;
  }
  for (uint64_t k = 0; k < images; ++k) {
    const uint8_t* entry = p + directory + 16 * k;
    uint64_t stored = Be32(entry + 8);
    uint64_t offset = Be32(entry + 12);
    if (stored < 48 || offset + stored > size) {
      *message = WithPath(form.readMessage, path);
      return false;
    }
    if (!CheckImage(p + offset + 48, stored - 48, form, path, message, facts)) return false;
  }
  return true;
}

bool ChooseImageFile(ui::Window* owner, const std::string& initialDir, std::string* path,
                     std::string* fileName) {
  ui::FileDialogRequest request;
  request.open = true;
  request.filter = "(*.bin)|*.bin||";
  request.flags = ui::kOfnHideReadOnly | ui::kOfnFileMustExist;
  request.initialDir = initialDir;
  if (!ui::FileDialog(owner, request, path)) return false;
  size_t at = path->find_last_of("\\/");
  *fileName = at == std::string::npos ? *path : path->substr(at + 1);
  return true;
}

}  // namespace settings
