// File and folder calls on Windows paths (see platform/paths.h for how a path is mapped).
//
// Each call maps its paths with HostPath(), so an existing name is found whatever its letter
// case. Failures return false (or an empty result) and set the thread's last error
// (platform/win_error.h) to the Windows number: 2 file not found, 3 path not found, 5 access
// denied (also: a folder where a file is expected), 80 file exists, 183 already exists. Success
// sets it to 0; FileExists and DirectoryExists leave it alone. Every call may be made from any
// thread.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One entry found by FindFiles.
struct FoundFile {
  std::string name;      // the name on disk
  std::string fullPath;  // FullWindowsPath of the pattern's folder followed by the name
  std::string hostPath;  // the entry's host path
  bool isDirectory = false;
  bool isRegular = false;     // a regular file (links followed): not a FIFO, device or socket
  uint64_t size = 0;          // bytes; 0 for folders
  int64_t lastWriteTime = 0;  // seconds since 1970
};

// The entries of the pattern's folder whose names match its last component ('*', '?'; see
// WildcardMatch), sorted by name as Windows orders them, since directory order is arbitrary here.
// "." and ".." are never listed. Empty with last error 3 when the folder is missing, 2 when
// nothing matches. Example: FindFiles(".\\FW\\MP\\*.bin").
std::vector<FoundFile> FindFiles(const std::string& pattern);

// Creates one folder; its parent must exist. False with 183 when the name exists already.
bool CreateDirectory(const std::string& path);
// Creates the folder and every missing parent. True when the folder exists already; false when
// some component exists as a file.
bool CreateDirectoryTree(const std::string& path);
// Removes an empty folder.
bool RemoveDirectory(const std::string& path);

// Removes a file (not a folder).
bool DeleteFile(const std::string& path);
// Copies a file, replacing an existing destination unless failIfExists (then false with 80).
// Only a regular file is copied, as OpenFile opens one: a folder, FIFO, device or socket (also
// behind a link) is refused with 5 at once, never waited on. The destination appears whole or not
// at all: the copy is written beside it and renamed into place. A read-only destination (no owner
// write permission) is refused with 5; a file copied onto itself succeeds and stays as it is. The
// source's permissions and modification time are kept. The destination's folder must exist.
bool CopyFile(const std::string& from, const std::string& to, bool failIfExists);
// Renames a file or folder. An existing destination makes it fail with 183 unless
// replaceExisting (files only). Works across file systems for files.
bool MoveFile(const std::string& from, const std::string& to, bool replaceExisting = false);

// The size of a file in bytes. False when it is missing or a folder.
bool GetFileSize(const std::string& path, uint64_t* size);
// True for an existing entry that is not a folder.
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

// fopen on the mapped path; null with the last error set on failure. The caller closes it.
// Only regular files open, as on Windows: a folder, FIFO, device or socket is refused with 5 at
// once (a FIFO never blocks the caller).
std::FILE* OpenFile(const std::string& path, const char* mode);
// Cuts a file opened by OpenFile back to `size` bytes, e.g. to undo a short append. Use it on an
// unbuffered stream (setvbuf _IONBF), or buffered bytes could still be written by the close.
// False with the last error set.
bool TruncateOpenFile(std::FILE* file, uint64_t size);
// Appends `size` bytes at the end of a file opened by OpenFile for appending, as one piece: a
// write that cannot complete (a full disk) is cut back off, so the file keeps only whole
// appends and the next one is not glued to a fragment. flush: the data is on the disk when this
// returns. Writes past the stream's buffer (which it flushes first). False with the last error
// set, the file as it was.
bool AppendWhole(std::FILE* file, const void* data, size_t size, bool flush);
// A FILE that closes itself.
struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

// Identity of one version of a file: equal stamps mean the file was not replaced or changed
// (as far as the file system's clock can tell).
struct FileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t mtimeNs = 0;
  int64_t ctimeNs = 0;
  uint64_t links = 0;    // hard links: names of this one file
  bool regular = false;  // a regular file (not a FIFO, device, socket or folder)
  bool operator==(const FileStamp&) const = default;
};
// The stamp of a host path; false (errno kept, last error untouched) when it cannot be read.
bool StampOfHostPath(const std::string& hostPath, FileStamp* stamp);

// The file that a replacement of a host path replaces: the target of a symbolic link (links
// followed to their end; a link to a file not yet there names the file to create), else the
// path itself.
std::string ReplacedFileOf(const std::string& hostPath);

// Replaces the file at a host path with `bytes` so that readers see the old or the new content,
// never a part: a temporary file beside it is written, optionally flushed to the disk, and
// renamed over it. A symbolic link is followed (its target is replaced, or created when it is
// not there yet; ReplacedFileOf). An existing file keeps
// its permissions; a new one gets 0666 less the umask. A read-only file (no owner write
// permission) is refused with 5, as Windows refuses it. On failure the old file is untouched, no
// temporary file is left behind, and the last error is set. After a replacement, the temporary
// files of this file that writers since killed left beside it (".<name>.<pid>.<n>.tmp" of a
// process that no longer runs) are removed. `stamp` (optional) receives the new file's stamp.
bool WriteHostFileAtomically(const std::string& hostPath, const std::string& bytes, bool flush,
                             FileStamp* stamp = nullptr);

// Files are never read whole beyond this, whatever size the file system reports.
constexpr uint64_t kMaxReadBytes = 64ull << 20;

// Reads a whole file at a host path. False (last error set) when it cannot be read: 5 for
// anything but a regular file (without blocking on a FIFO), 8 for a file over kMaxReadBytes.
// `stamp` (optional) receives the stamp of the version read.
bool ReadHostFile(const std::string& hostPath, std::string* bytes, FileStamp* stamp = nullptr);

// Why a read of a host path failed with `error` (ReadHostFile's last error), for a message: "it
// does not exist", "it is a FIFO, not a regular file", "it is larger than 64 MiB", "access is
// denied", ... Looks at the path without opening it.
std::string ReadFailureReason(const std::string& hostPath, uint32_t error);

}  // namespace platform
