// Reading a firmware image file whole, opened read-only, for the loaders.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace firmware {

// Files larger than this are refused before they are read: no image or package comes near it.
constexpr uint64_t kMaxImageFileSize = 64ull * 1024 * 1024;

enum class ImageFileRead { kOk, kOpenFailed, kSeekFailed, kTooLarge, kReadFailed };

// Reads the whole file at a Windows path. On kOk, bytes holds what was read, fileSize the file's
// size and readCount the bytes read; the last error is set when opening fails.
ImageFileRead ReadImageFile(const std::string& path, std::vector<uint8_t>* bytes,
                            uint32_t* fileSize, uint32_t* readCount);

}  // namespace firmware
