// The port-mapping file C:\MP_SSD_NODE\AutoMapping.ini and the working table shared by the full
// mapping pass (auto_mapping.cpp), the arrival thread (device_arrival.cpp) and the removal
// timers. Section n ("Port%d") describes slot n + 1.
#pragma once
#include <cstdint>
#include <string>

namespace automap {

constexpr const char* kMappingFile = "C:\\MP_SSD_NODE\\AutoMapping.ini";
constexpr int kPorts = 24;

// One port of the working table: the owner's node name and the device path it has now.
struct Row {
  std::string node;
  std::string path;
};
// A ROOT_Device entry.
struct ListedDrive {
  std::string node;
  std::string path;
};

std::string Section(int n);
// A key of section n, trimmed (260-character read, empty default).
std::string ReadKey(int n, const char* key);
void WriteKey(int n, const char* key, const std::string& value);
// Removes the key from section n.
void DeleteKey(int n, const char* key);
// A device path that names a drive ("NULL" and empty do not).
bool IsListed(const std::string& path);
// Entry index of g_RootDevice; hold g_RootDeviceLock.
ListedDrive Entry(uint32_t index);

}  // namespace automap
