// Free functions shared by the drive core, the flows and the pages. None keeps state between
// calls; each reads its settings when called.
#pragma once
#include <cstdint>
#include <string>

// ".\Configuration\System\RUZeriSetting.ini", the station's own settings file.
extern const char* const kRUZeriSettingPath;

// The first of the station's own settings files, RUZeriSetting.ini, `paramIniPath` and then the
// serial-number store, that exists but cannot be read, as "<path> cannot be read: <why>" (the
// store: SnStoreFault); empty when all can be read or are missing. Every read of such a file
// gives its defaults, so a run on it would not be the station that was set up.
std::string UnreadableSettingsFile(const std::string& paramIniPath);

// Station code of TestStation: "EraseAll" 0, "RDT" 1 (also the default), "RDTResult"/"CSB"/"0MB"
// 2, "MP" 3, "EraseMP" 4, "QC"/"FQC" 5, "UpdateFW" 6, "ReRDT" 7, "SortMP" 8, "SortRDT" 9,
// "ScanBB" 10, "RMADBG" 11.
int GetTestStation();
// "01_EraseAll" ... "12_RMADBG"; "04_MP" for an unknown code.
std::string GetStageFolderName(int testStation);
// The erase type the flows hand to the drive's erase (Pretest, the station, Debug.ini EraseType).
int GetEraseType();
// The caption file chosen by Language.
std::string GetLanguageIniPath();
// The program's own folder, without a trailing separator. A station keeps the program in its
// station folder, so this is the station folder, wherever the executable was built.
std::string GetProgramFolder();
// The board flash map's location text of a CE, or empty.
std::string GetBoardFlashMapIni(uint16_t ce);
// Bitmap of the CEs named by the flash-type file (bit n = CE n).
uint16_t GetFlashCETypeList();
// The storage device number of a path; *deviceNumber is -1 on failure.
bool GetDeviceNumberOfPath(const char* path, int* deviceNumber);
// DISK_GEOMETRY_EX (geometry, disk size, first data bytes) into 40 bytes; non-zero on success.
int GetDriveGeometryEx(const char* path, uint8_t* out40);
// Creates every missing level of a Windows path; 1 when the whole path exists at the end.
int MakeDirectoryPath(const char* path);
// Sum of the sizes of all files below a folder, modulo 2^32; 0 when it cannot be listed.
uint32_t GetFolderSize(const char* path);
// Formats (printf rules, cut to 257 characters) and sends the text with CR LF to the debugger.
void DebugPrint(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// A text from outside (a serial number, the adapter address, the computer name) made safe as one
// component of a file name: '/', '\', ':' and the dots of ".." become '_', so the text cannot
// change the folder a file goes to. Other characters are kept.
std::string SafePathComponent(const std::string& text);

// The log root of a station's folder ("MP", "QC", ...): "<SetLogFolderPath>\<WorkingNo>\<folder>"
// when param.ini names a log folder, else ".\<WorkingNo>_<computer name>\<folder>", the work order
// and computer name made safe as single components.
std::string StationLogRoot(const char* stationFolder);
