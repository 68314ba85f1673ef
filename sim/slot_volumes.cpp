// The volumes the system has mounted from a slot's drive: their letters, types and locks.
#include <cctype>
#include <utility>

#include "platform/win_error.h"
#include "sim/slot.h"

namespace sim {

namespace {

constexpr uint32_t kErrorNotLocked = 158;  // ERROR_NOT_LOCKED
constexpr uint32_t kFileDeviceDisk = 7;
constexpr uint32_t kFileDeviceCdrom = 2;

char Upper(char letter) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
}

}  // namespace

void Slot::MountVolumes(const DriveConfig& drive) {
  ++m_driveGeneration;
  m_volumes.clear();
  uint32_t partition = 0;
  // Letters come checked from the station file; a drive built in code may carry anything.
  auto usable = [](char letter) { return std::isalpha(static_cast<unsigned char>(letter)) != 0; };
  for (char letter : drive.volumes) {
    if (!usable(letter)) continue;
    Volume v;
    v.letter = Upper(letter);
    v.partition = ++partition;
    m_volumes.push_back(v);
  }
  for (char letter : drive.cdromVolumes) {
    if (!usable(letter)) continue;
    Volume v;
    v.letter = Upper(letter);
    v.cdrom = true;
    m_volumes.push_back(v);
  }
}

const Slot::Volume* Slot::FindVolume(char letter) const {
  if (!Present()) return nullptr;
  for (const Volume& v : m_volumes) {
    if (v.letter == Upper(letter)) return &v;
  }
  return nullptr;
}

Slot::Volume* Slot::FindVolume(char letter) {
  return const_cast<Volume*>(std::as_const(*this).FindVolume(letter));
}

const Slot::Volume* Slot::TokenVolume(const VolumeToken& token, uint32_t* error) const {
  const Volume* v = token.generation == m_driveGeneration ? FindVolume(token.letter) : nullptr;
  if (!v) *error = platform::kErrorDeviceNotConnected;
  return v;
}

Slot::Volume* Slot::TokenVolume(const VolumeToken& token, uint32_t* error) {
  return const_cast<Volume*>(std::as_const(*this).TokenVolume(token, error));
}

uint32_t Slot::VolumeMask() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!Present()) return 0;
  uint32_t mask = 0;
  for (const Volume& v : m_volumes) mask |= 1u << (v.letter - 'A');
  return mask;
}

uint32_t Slot::VolumeDriveType(char letter) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  const Volume* v = FindVolume(letter);
  if (!v) return platform::kDriveNoRootDir;
  return v->cdrom ? platform::kDriveCdrom : platform::kDriveFixed;
}

bool Slot::OpenVolume(char letter, VolumeToken* token, uint32_t* error) {
  std::lock_guard<std::mutex> lock(m_mutex);
  Volume* v = FindVolume(letter);
  if (!v) {
    *error = platform::kErrorFileNotFound;
    return false;
  }
  v->dismounted = false;
  token->letter = v->letter;
  token->handle = ++m_nextVolumeHandle;
  token->generation = m_driveGeneration;
  return true;
}

bool Slot::VolumeUsable(const VolumeToken& token, uint32_t* error) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return TokenVolume(token, error) != nullptr;
}

bool Slot::VolumeDeviceNumber(const VolumeToken& token, platform::StorageDeviceNumber* out,
                              uint32_t* error) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  const Volume* v = TokenVolume(token, error);
  if (!v) return false;
  // The same number the drive's own paths report.
  out->deviceType = v->cdrom ? kFileDeviceCdrom : kFileDeviceDisk;
  out->deviceNumber = m_physicalDrive;
  out->partitionNumber = v->partition;
  return true;
}

bool Slot::LockVolume(const VolumeToken& token, uint32_t* error) {
  std::lock_guard<std::mutex> lock(m_mutex);
  Volume* v = TokenVolume(token, error);
  if (!v) return false;
  if (v->lockedBy != 0) {
    *error = platform::kErrorAccessDenied;
    return false;
  }
  v->lockedBy = token.handle;
  return true;
}

bool Slot::DismountVolume(const VolumeToken& token, uint32_t* error) {
  std::lock_guard<std::mutex> lock(m_mutex);
  Volume* v = TokenVolume(token, error);
  if (!v) return false;
  v->dismounted = true;
  return true;
}

bool Slot::UnlockVolume(const VolumeToken& token, uint32_t* error) {
  std::lock_guard<std::mutex> lock(m_mutex);
  Volume* v = TokenVolume(token, error);
  if (!v) return false;
  if (v->lockedBy != token.handle) {
    *error = kErrorNotLocked;
    return false;
  }
  v->lockedBy = 0;
  return true;
}

void Slot::CloseVolume(const VolumeToken& token) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (token.generation != m_driveGeneration) return;
  for (Volume& v : m_volumes) {
    if (v.letter == token.letter && v.lockedBy == token.handle) v.lockedBy = 0;
  }
}

bool Slot::GetVolumeState(char letter, VolumeState* out) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  const Volume* v = FindVolume(letter);
  if (!v) return false;
  out->cdrom = v->cdrom;
  out->locked = v->lockedBy != 0;
  out->dismounted = v->dismounted;
  return true;
}

}  // namespace sim
