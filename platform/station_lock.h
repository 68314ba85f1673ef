// One station program per station folder: an exclusive advisory lock on a file in the folder,
// held for as long as the lock object lives (the operating system drops it when the process
// ends, however it ends). The run's shared files (total, error and summary logs, the serial-
// number store) are only counted right when one program writes them.
#pragma once
#include <string>

namespace platform {

// The lock file's name in the station folder.
constexpr const char* kStationLockFile = "zn-station.lock";

class StationFolderLock {
 public:
  StationFolderLock() = default;
  ~StationFolderLock();
  StationFolderLock(const StationFolderLock&) = delete;
  StationFolderLock& operator=(const StationFolderLock&) = delete;

  // Takes the lock of the folder (a host path), creating the lock file when needed; never
  // waits. False with a one-line reason when another holder has it or the file cannot be
  // opened (a read-only folder says so); the object then holds nothing. busy (optional) tells
  // which: true when another holder has it.
  bool Acquire(const std::string& hostFolder, std::string* error, bool* busy = nullptr);
  void Release();
  bool Held() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

}  // namespace platform
