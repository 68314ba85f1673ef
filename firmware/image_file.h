// Reading a firmware image file for the loaders: the file read whole, and the one way every
// loader opens, unwraps and chooses its image (what differs between them is a form).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CSlotWorker;

namespace firmware {

// Files larger than this are refused before they are read: no image or package comes near it.
constexpr uint64_t kMaxImageFileSize = 64ull * 1024 * 1024;

enum class ImageFileRead { kOk, kOpenFailed, kSeekFailed, kTooLarge, kReadFailed };

// Reads the whole file at a Windows path. On kOk, bytes holds what was read, fileSize the file's
// size and readCount the bytes read; the last error is set when opening fails.
ImageFileRead ReadImageFile(const std::string& path, std::vector<uint8_t>* bytes,
                            uint32_t* fileSize, uint32_t* readCount);

// How one loader opens its file and reports the file steps.
struct ImageLoadForm {
  char stepLetter = 'C';  // of the file codes: S_x01 open and seek, S_x04 read and unwrap
  // Rounds of opening: each tries the path, then (when alternativePath) the current folder and
  // the path's last part; retryLine, when set, is written (plain) after each failed round.
  int openRounds = 2;
  bool alternativePath = true;
  const char* retryLine = nullptr;
  // The open failure message with the system error and both names, or the short one.
  bool detailedOpenMessage = true;
  // The message of a decimal checksum that does not match, and whether a box shows it.
  const char* checksumMessage = "MP Bin Code Fail";
  bool checksumBox = true;
  // Every other file failure shown in a message box too (the settings pages' form).
  bool failureBox = false;
};

enum class ImageLoad {
  kOk,        // the image is in the worker's image buffer (m_pDataBufA, m_nImageLength)
  kFailed,    // code and message set
  kTooLarge,  // the chosen image does not fit the image buffer; code and message set
};

// The package entry wanted; called only for a package (a file not starting with "PS"), with the
// unwrapped content.
using ImageTypeChooser = std::function<std::string(const std::vector<uint8_t>& content)>;

// Opens, reads and unwraps the file and copies the chosen image into the worker's image buffer.
// No failure block is written; the file is closed and its copy freed on every path.
ImageLoad LoadImageFile(CSlotWorker& worker, const std::string& path, const ImageLoadForm& form,
                        const ImageTypeChooser& chooseType);

}  // namespace firmware
