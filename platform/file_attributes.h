// File attributes in the Windows sense, as far as this platform has them: a file is read-only
// when its owner may not write it.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

constexpr uint32_t kFileAttributeReadOnly = 0x01;
constexpr uint32_t kFileAttributeDirectory = 0x10;
constexpr uint32_t kFileAttributeNormal = 0x80;
constexpr uint32_t kInvalidFileAttributes = 0xFFFFFFFF;

// GetFileAttributesA of a Windows path; kInvalidFileAttributes (last error set) when missing.
uint32_t GetFileAttributes(const std::string& path);
// SetFileAttributesA: only the read-only bit has an effect (owner write permission).
bool SetFileAttributes(const std::string& path, uint32_t attributes);

}  // namespace platform
