#include "device/root_device.h"

#include <cstring>

ROOT_Device g_RootDevice;
std::recursive_mutex g_RootDeviceLock;

namespace rootdevice {

namespace {

const uint8_t* Entry(const ROOT_Device* list, uint32_t index) {
  return list->bytes + kRootDeviceEntriesOffset + kRootDeviceEntrySize * index;
}

std::string Text(const uint8_t* field) {
  const void* end = std::memchr(field, 0, kRootDeviceEntryTextSize);
  size_t n = end ? static_cast<size_t>(static_cast<const uint8_t*>(end) - field)
                 : kRootDeviceEntryTextSize;
  return std::string(reinterpret_cast<const char*>(field), n);
}

void PutText(uint8_t* field, const std::string& text) {
  std::memset(field, 0, kRootDeviceEntryTextSize);
  std::memcpy(field, text.data(), std::min(text.size(), kRootDeviceEntryTextSize - 1));
}

}  // namespace

void SetRequestFlag(ROOT_Device* list) { list->bytes[2] = 1; }

uint32_t Count(const ROOT_Device* list) {
  uint32_t count;
  std::memcpy(&count, list->bytes + 8, 4);
  return count > kRootDeviceMaxEntries ? kRootDeviceMaxEntries : count;
}

void SetCount(ROOT_Device* list, uint32_t count) { std::memcpy(list->bytes + 8, &count, 4); }

std::string NodeName(const ROOT_Device* list, uint32_t index) {
  if (index >= kRootDeviceMaxEntries) return std::string();
  return Text(Entry(list, index));
}

std::string DevicePath(const ROOT_Device* list, uint32_t index) {
  if (index >= kRootDeviceMaxEntries) return std::string();
  return Text(Entry(list, index) + kRootDeviceEntryTextSize);
}

void SetEntry(ROOT_Device* list, uint32_t index, const std::string& node,
              const std::string& path) {
  if (index >= kRootDeviceMaxEntries) return;
  uint8_t* e = list->bytes + kRootDeviceEntriesOffset + kRootDeviceEntrySize * index;
  PutText(e, node);
  PutText(e + kRootDeviceEntryTextSize, path);
}

void Clear(ROOT_Device* list) {
  SetCount(list, 0);
  for (uint32_t i = 0; i < kRootDeviceMaxEntries; ++i) SetEntry(list, i, "NULL", "NULL");
}

}  // namespace rootdevice

std::string RootDevicePathOfPort(uint32_t port) {
  if (port < 1 || port > kRootDeviceMaxEntries) return std::string();
  std::lock_guard<std::recursive_mutex> lock(g_RootDeviceLock);
  std::string path = rootdevice::DevicePath(&g_RootDevice, port - 1);
  return path == "NULL" ? std::string() : path;
}
