// Windows paths as the system writes them, mapped onto the host file system.
//
// The system names its files the Windows way: ".\param.ini", ".\Configuration\System\",
// "C:\MP_SSD_NODE\AutoMapping.ini", "%c:\SATA_Setting.ini" built from the current folder. Every
// file call of the platform layer passes its path through HostPath(), the one place that knows:
//
// - Backslashes and slashes both separate components; "." is dropped and ".." goes up one level.
// - ".\x", "x" and "..\x" are relative to the working folder, which is the station folder (by
//   default the process's working directory at first use; SetStationFolder changes it). Later
//   changes of the process's working directory do not move it, and nothing here changes it.
// - "X:\..." maps to the folder of drive X: SetDriveFolder(), else the environment variable
//   ZN_DRIVE_X (upper-case letter, e.g. ZN_DRIVE_C=/srv/c), else "<station folder>/drives/x"
//   (lower-case letter), which is created on first use so that, by default, nothing is written
//   outside the station folder. ".." never climbs above a drive's root. "X:foo" counts as "X:\foo".
// - "\x" (a single leading backslash) is the root of drive C, the drive of the current folder.
// - "\\server\share\x" maps to "<station folder>/drives/unc/server/share/x".
// - A path that starts with '/' is already a host path; only its separators and letter case are
//   handled.
// - The working folder's own Windows name (CurrentFolder(), "C:\<station folder>\") and every
//   path beneath it map back to the station folder, whatever drive C maps to.
// - Names are matched without regard to (ASCII) letter case, as Windows does: each component
//   that exists under another case is replaced by the name found on disk (an exact match wins,
//   else the first match in byte order). From the first component that does not exist on, the
//   rest is kept as written, so a file created through a mapped path gets the caller's spelling.
// - Bytes other than separators and ASCII letters are passed through (file names are 8-bit
//   text, never transcoded).
//
// Threads: every function may be called from any thread. The setters are meant for start-up and
// tests; a path mapped while a setter runs sees either the old or the new setting.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// The host path of a Windows (or host) path. "" gives "". A trailing separator of the input is
// kept as a trailing '/'. Only creates the default folder of a drive letter (see above).
std::string HostPath(std::string_view windowsPath);

// The full Windows form of a path, as GetFullPathName gives it: a relative path becomes
// CurrentFolder() followed by the path, "." and ".." are resolved, separators become
// backslashes. A host path (leading '/') is returned normalised, with slashes.
std::string FullWindowsPath(std::string_view windowsPath);

// The working folder in Windows form with a trailing backslash: "C:" followed by the station
// folder's absolute host path with backslashes, e.g. "C:\srv\station\" for /srv/station. Its
// first character is always 'C', so "%c:\SATA_Setting.ini" built from it lands in drive C's
// folder, and "%sparam.ini" built from it is ".\param.ini".
std::string CurrentFolder();

// The station folder (absolute host path, no trailing '/' unless it is "/").
std::string StationFolder();
// Sets the station folder; a relative host path is taken relative to the process's working
// directory. Returns false (last error set) when it is not an existing folder; nothing changes.
bool SetStationFolder(const std::string& hostFolder);

// The host folder drive `letter` maps to (see above); "" for a character that is not a letter.
std::string DriveFolder(char letter);
// Maps drive `letter` to `hostFolder`; "" returns the letter to the environment or the default.
void SetDriveFolder(char letter, const std::string& hostFolder);

// A number that changes whenever the station folder, a drive folder or the program folder is
// set, so that a caller keeping mapped paths knows when to map them again.
uint64_t PathMappingGeneration();

// The folder of the running program's file (host path, no trailing '/'), or the folder set by
// SetProgramFolder ("" returns to the program's own).
std::string ProgramFolder();
void SetProgramFolder(const std::string& hostFolder);

// True when `name` matches the Windows wildcard `pattern` ('*' any run, '?' one character),
// letter case ignored. A pattern ending in ".*" also matches names without a dot ("*.*" matches
// everything).
bool WildcardMatch(std::string_view pattern, std::string_view name);

// Compares two names as Windows orders them: ASCII letters folded to upper case, then bytes.
int CompareNamesNoCase(std::string_view a, std::string_view b);
bool EqualsNoCase(std::string_view a, std::string_view b);
// True when text begins with prefix, ASCII letters compared without regard to case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// For tests and tools: points the station folder at `hostFolder` (and clears drive and program
// folder overrides) for one scope, restoring all of them afterwards.
class StationFolderGuard {
 public:
  explicit StationFolderGuard(const std::string& hostFolder);
  ~StationFolderGuard();
  StationFolderGuard(const StationFolderGuard&) = delete;
  StationFolderGuard& operator=(const StationFolderGuard&) = delete;

 private:
  struct Saved;
  std::unique_ptr<Saved> m_saved;
};

}  // namespace platform
