// The drive core's access to settings files, host paths and the host name.
//
// Reads keep the Windows private-profile rules the callers were written against: a value read
// into a buffer of n bytes keeps at most n - 1 characters. Paths stay in Windows form (".\x.ini",
// "C:\...") until they reach these calls.
#pragma once
#include <cstdint>
#include <string>

namespace driveini {

// GetPrivateProfileStringA into a buffer of bufferSize bytes.
std::string ReadText(const std::string& file, const char* section, const char* key,
                     const char* fallback, uint32_t bufferSize);
// ReadText trimmed of blanks, tabs and line ends on both sides.
std::string ReadTrimmed(const std::string& file, const char* section, const char* key,
                        const char* fallback, uint32_t bufferSize);
// GetPrivateProfileIntA.
int ReadInt(const std::string& file, const char* section, const char* key, int fallback);
// GetPrivateProfileIntA as the unsigned number it returns: for sector counts and addresses,
// which reach 2^31 on drives of 1.1 TB and up.
uint32_t ReadUInt(const std::string& file, const char* section, const char* key,
                  uint32_t fallback);
// WritePrivateProfileStringA; the INI layer serialises writers of one file.
bool WriteText(const std::string& file, const char* section, const char* key,
               const std::string& value);

// The host path of a Windows path (backslashes, ".\", drive letters, case of existing names).
std::string HostPath(const std::string& windowsPath);
// GetComputerNameA with a buffer of bufferSize bytes; empty on failure.
std::string ComputerName(uint32_t bufferSize);

// Trims blanks, tabs, CR and LF on both sides (CString::Trim).
std::string Trim(const std::string& text);

}  // namespace driveini
