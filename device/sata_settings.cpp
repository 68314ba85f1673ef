#include "device/sata_settings.h"

#include <atomic>
#include <cstring>

#include "platform/profile.h"

namespace satasettings {

namespace {

constexpr uint32_t kDefaultScsiTimeOut = 30;
constexpr uint32_t kDefaultScsiTimeOutMax = 360;

// Bytes packed count first; atomic so that a station setting change is seen whole.
std::atomic<uint64_t> g_accessKey{0};
std::atomic<bool> g_accessKeySet{false};

uint64_t Pack(const AccessKey& k) {
  return uint64_t{k.count} | uint64_t{k.lbaLow} << 8 | uint64_t{k.lbaMid} << 16 |
         uint64_t{k.lbaHigh} << 24 | uint64_t{k.device} << 32 | uint64_t{k.command} << 40;
}

AccessKey Unpack(uint64_t v) {
  return AccessKey{static_cast<uint8_t>(v),       static_cast<uint8_t>(v >> 8),
                   static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24),
                   static_cast<uint8_t>(v >> 32), static_cast<uint8_t>(v >> 40)};
}

int ReadParamInt(const char* key, int fallback) {
  return static_cast<int>(
      platform::GetPrivateProfileIntA("General Info", key, fallback, ".\\param.ini"));
}

}  // namespace

uint32_t ReadScsiTimeOut() {
  int v = ReadParamInt("ScsiTimeOut", kDefaultScsiTimeOut);
  return v > 0 ? static_cast<uint32_t>(v) : kDefaultScsiTimeOut;
}

uint32_t ReadScsiTimeOutMax() {
  int v = ReadParamInt("ScsiTimeOutMax", kDefaultScsiTimeOutMax);
  return v > 0 ? static_cast<uint32_t>(v) : kDefaultScsiTimeOutMax;
}

std::string ReadAssignTester() {
  char text[3] = {};
  platform::GetPrivateProfileStringA("Options", "Assign_Tester", "", text, sizeof text,
                                     ".\\TesterSetting.ini");
  return std::string(text);
}

AccessKey DefaultAccessKey() { return AccessKey{0x5A, 0xA5, 0x37, 0x74, 0xA0, 0x8A}; }

AccessKey GetAccessKey() {
  return g_accessKeySet.load() ? Unpack(g_accessKey.load()) : DefaultAccessKey();
}

void SetAccessKey(const AccessKey& key) {
  g_accessKey.store(Pack(key));
  g_accessKeySet.store(true);
}

}  // namespace satasettings
