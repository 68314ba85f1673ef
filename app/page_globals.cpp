#include "app/page_globals.h"

std::atomic<int32_t> g_bRunning{0};
std::atomic<int32_t> g_nMappingType{0};
std::atomic<uint8_t> g_bMappingLock{0};
std::atomic<int32_t> g_nIniFileSel{0};
std::string g_strMacAddress;
std::string g_strComputerName;
std::string g_strModelName;

