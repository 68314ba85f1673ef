// Private-profile (INI) files: the Windows calls the system makes, with their names, argument
// order, return values and behaviour.
//
// File names are Windows paths (".\param.ini", "C:\SATA_Setting.ini") mapped with HostPath()
// (platform/paths.h), so an existing file is found whatever its letter case. Files are 8-bit
// text, never converted. The line forms, matching rules and what an edit keeps are those of
// platform/profile_text.h: names match without regard to case, keys and values are trimmed, a
// value in matching quotes loses them, the first key of a name wins, a write keeps every other
// line, comment and the file's line endings, and a new file gets "\r\n" line endings.
//
// Beyond Windows:
// - A write replaces the file whole (a temporary file beside it, renamed over it), so a reader
//   or a crash never sees half a file; a failed write returns false, sets the last error and
//   leaves the old file as it was.
// - Writers of one file are serialised across threads; ProfileFileLock holds a file's lock over
//   several calls, for a read-modify-write (counters, shared logs) that must lose no update.
// - Reads parse a file once and then answer from a cache; names mapped to the file's spelling and
//   files found missing are remembered too. The kernel's change notices say when a copy is stale
//   (platform/profile_watch.h), so a write through these calls or an outside change of the file
//   is seen by the next read, without a look at the file on every read. Reading never takes a
//   writer's lock.
// - Only regular files are read: a folder, FIFO, device or socket in place of a file reads as an
//   unreadable file (defaults, last error 5) at once; no file over 64 MiB is read.
//
// Every call may be made from any thread. Failures and missing files set the thread's last error
// (platform/win_error.h): 2 the file is missing, 3 its folder is missing, 87 a bad argument,
// 234 a result was cut to the buffer.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Copies the value of `keyName` in section `appName` into `returned` (size bytes, NUL
// included) and returns its length. A missing file, section or key gives `defaultValue` with
// trailing blanks removed (null gives ""). A result longer than size - 1 is cut and size - 1 is
// returned.
// A null appName copies the section names instead, a null keyName the key names of the section:
// each name ends with a NUL and the list with a second one. A list that does not fit is cut
// (its last name cut short), ends with two NULs, and size - 2 is returned. A missing section
// gives an empty list (two NULs); a missing file writes only the first byte (a NUL).
// size 0 or a null buffer returns 0.
uint32_t GetPrivateProfileStringA(const char* appName, const char* keyName,
                                  const char* defaultValue, char* returned, uint32_t size,
                                  const char* fileName);

// The value of the key read as an integer: leading blanks, an optional sign, then decimal digits
// or "0x" and hexadecimal digits; a value without digits gives 0. A missing file, section or key
// gives `defaultValue`. Negative numbers come back as their 32-bit two's complement, as Windows
// returns them (assign to int to get the sign). A null appName or keyName reads the first name
// of the section or key list as the number (an empty list gives `defaultValue`); with a null
// fileName as well, a null appName gives 0.
uint32_t GetPrivateProfileIntA(const char* appName, const char* keyName, int defaultValue,
                               const char* fileName);

// Sets `keyName` of section `appName` to `value`, creating the file (its folder must exist) and
// the section when missing. An existing key keeps its place and its spelling; a new key goes
// after the last line of its section; a new section at the end of the file. A null value deletes
// the key, a null keyName the whole section (all its lines); deleting from a missing file
// succeeds and creates nothing. All three null drops the cached copy of the file. Writing the
// value the key already has leaves the file alone.
// Refused: a read-only file (false, 5); a section name holding ']' or a line break, a key name
// holding '=' or a line break or starting with '[' or ';' (false, 87). A value is written up to
// its first line break, so that it cannot add lines to the file.
bool WritePrivateProfileStringA(const char* appName, const char* keyName, const char* value,
                                const char* fileName);

// A record whose key is a bracketed time stamp ("[2026-03-07 10:00:02]   SlotNo:02=--I_x24"),
// written where the Windows call puts such a key: such a line reads back as a section header,
// so each new record goes right after the section's last key line, before the older records,
// and no record is ever replaced. Keys must start with '['; the rest as above.
bool WritePrivateProfileRecordA(const char* appName, const char* keyName, const char* value,
                                const char* fileName);

// Every line of a section but blank lines and comments, in file order: key lines as "key=value"
// (trimmed, quotes kept), lines without '=' trimmed; each ended by a NUL, the list by a second
// one; cut and returned as for the lists above.
uint32_t GetPrivateProfileSectionA(const char* appName, char* returned, uint32_t size,
                                   const char* fileName);

// Sets several keys of one section in a single replacement of the file, each as
// WritePrivateProfileStringA would set it (an existing key keeps its place and spelling, a new
// one goes after the section's last key line), so that no reader, and no kill, ever sees some of
// them written and others not. Refused as WritePrivateProfileStringA refuses a bad name (false,
// 87) before anything is written; values are written up to their first line break.
bool WritePrivateProfileValuesA(const char* appName,
                                const std::vector<std::pair<std::string, std::string>>& values,
                                const char* fileName);

// One key of a section, for writes of keys of several sections.
struct ProfileValue {
  std::string section;
  std::string key;
  std::string value;
};
// The same for keys of several sections: one replacement of the file, or nothing written.
bool WritePrivateProfileValuesA(const std::vector<ProfileValue>& values, const char* fileName);
// Runs `edit` on the file's text (empty for a missing file; its folder must exist) under the
// file's writers' lock and, when it returns true, writes the result in a single replacement of
// the file: for changes of several sections that no reader, and no kill, may see in part. The
// edit works with the text helpers of platform/profile_text.h. False (last error set) when the
// file cannot be read or written; the old file then stays.
bool EditPrivateProfileText(const char* fileName, const std::function<bool(std::string*)>& edit);

// The section names of the file, as GetPrivateProfileStringA with a null appName, except that a
// list that fills the buffer to its last byte counts as cut (size - 2 returned), as Windows
// answers this call.
uint32_t GetPrivateProfileSectionNamesA(char* returned, uint32_t size, const char* fileName);

// Replaces the content of a section with `lines`, a list of NUL-ended strings ("key=value")
// ended by a second NUL, each written as given up to its first line break. Comments and blank
// lines of the section stay. A missing section is added; a null `lines` deletes the section.
bool WritePrivateProfileSectionA(const char* appName, const char* lines, const char* fileName);

// Why a settings file that exists cannot be read: empty when it can be read or is missing (a
// missing file reads as defaults), else the reason its reads give defaults ("it is a FIFO, not a
// regular file", "access is denied", "it is larger than 64 MiB", ...) or why its bytes are no
// profile text (ProfileTextFault: "it is empty", binary data, a section never closed, cut short).
// A file found holding no profile text is not written through these calls while it stays the
// version found (false, 1392), so that no write makes the damage look like a file of defaults.
// Never blocks on a FIFO.
std::string ProfileUnreadableReason(const char* fileName);

// Whether writes flush the new file to the disk before it replaces the old one (default true;
// tests may turn it off for speed).
void SetProfileFlush(bool flush);

// Who a ProfileFileLock keeps out: the other threads of this program, or other programs too.
enum class LockScope { kThreads, kProcesses };

// How long a ProfileFileLock of scope kProcesses, or a write of a file shared across programs,
// waits for the other holders (default 20 s).
void SetProfileLockWait(std::chrono::milliseconds wait);

// Holds the writers' lock of one file (Windows or host path) for its lifetime. Other threads'
// writes to that file wait; the holder's own profile calls go through (the lock is recursive).
// Reads are not blocked. Example: read a counter, add one, write it back, with no update lost.
//
// With LockScope::kProcesses the lock also holds against other programs (two station folders
// sharing a store, or a store on a network share): an fcntl record lock on a lock file beside
// the file (".<name>.lock", created on first use and never removed), which the kernel frees when
// its holder ends, even by a kill. The file is the one the name reaches: through a symbolic link
// the lock file lies beside the link's target, the file a write replaces, so that every path to
// one file meets one lock (in this program too: the lock is one for all names of a file). Taking it
// drops the cached copy of the file, so the holder's reads see what the last holder wrote. The wait
// for other programs is bounded (SetProfileLockWait; the program's own threads queue as for
// kThreads): held() tells whether the lock was taken; when it was not, the caller must not go on as
// if it held it. In a folder where no lock file can be created nothing can be saved either, and the
// lock holds against this program's threads only.
class ProfileFileLock {
 public:
  explicit ProfileFileLock(const std::string& fileName, LockScope scope = LockScope::kThreads);
  ~ProfileFileLock();
  ProfileFileLock(const ProfileFileLock&) = delete;
  ProfileFileLock& operator=(const ProfileFileLock&) = delete;

  // False (last error 32) when another program kept the lock past the wait.
  bool held() const { return m_held; }

 private:
  struct State;
  std::shared_ptr<State> m_state;
  bool m_held = false;
  bool m_process = false;
};

// Marks a file (Windows or host path, any name of it) as written by other programs too: from
// now on every write of it through these calls is made under its kProcesses lock, taken for that
// write unless the writer holds it already, so that no write lands inside another program's
// read-modify-write. A write that cannot take the lock within the wait fails (false, 32) and
// leaves the file as it was. A file with more than one hard link is never written (false, 1142):
// the replacement would leave the other names on the old file, each program then counting on a
// copy of its own. Marks last as long as the program.
void ShareAcrossPrograms(const std::string& fileName);

}  // namespace platform
