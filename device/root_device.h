// ROOT_Device: the list of attached drives that the device-listing library fills.
//
// Byte layout shared with the library (little-endian, 133,392 bytes):
//   offset 2        request flag, set to 1 before every call
//   offset 8        u32 device count
//   offset 0x10510  128 entries of 520 bytes: node name (260), device path (260)
// An entry whose device path reads "NULL" holds no device. Port p uses entry p - 1.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

constexpr size_t kRootDeviceSize = 133392;
constexpr size_t kRootDeviceEntriesOffset = 0x10510;
constexpr size_t kRootDeviceEntrySize = 520;
constexpr size_t kRootDeviceEntryTextSize = 260;
constexpr uint32_t kRootDeviceMaxEntries = 128;

struct ROOT_Device {
  uint8_t bytes[kRootDeviceSize];
};
static_assert(kRootDeviceEntriesOffset + kRootDeviceMaxEntries * kRootDeviceEntrySize ==
              kRootDeviceSize);

// The listing function the library exports.
using ListZnDeviceFn = void (*)(ROOT_Device*);
// The name under which the library exports it.
constexpr const char* kListZnDeviceSymbol = "ListZnDevice";

namespace rootdevice {

void SetRequestFlag(ROOT_Device* list);
// The device count, clamped to the 128 entries.
uint32_t Count(const ROOT_Device* list);
void SetCount(ROOT_Device* list, uint32_t count);
// Texts of entry index; always end inside their field. Empty for an index out of range.
std::string NodeName(const ROOT_Device* list, uint32_t index);
std::string DevicePath(const ROOT_Device* list, uint32_t index);
// Writes an entry's texts, cut to fit their fields.
void SetEntry(ROOT_Device* list, uint32_t index, const std::string& node, const std::string& path);
// Marks every entry empty ("NULL" node and path) and the count 0.
void Clear(ROOT_Device* list);

}  // namespace rootdevice

// The process's one listing buffer. Hold g_RootDeviceLock around a listing call and the reads
// that follow it, so that listings from different threads do not overlap.
extern ROOT_Device g_RootDevice;
extern std::recursive_mutex g_RootDeviceLock;

// Device path of the drive of a port (entry port - 1) under the lock; empty when the port is
// outside the table or its entry is "NULL".
std::string RootDevicePathOfPort(uint32_t port);
