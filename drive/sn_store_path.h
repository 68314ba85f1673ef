// Where the serial-number store lies. The production page and the serial-number engine both
// ask here, so the two never disagree.
//
// The default store is "SATA_Setting.ini" at the root of the drive of the current folder
// ("%c:\SATA_Setting.ini" with the first character of g_CurrentFolder); with UseLocalSN = 1 in
// section "General Info" of RUZeriSetting.ini the station's own RUZeriSetting.ini is the store.
#pragma once
#include <string>

// "%c:\SATA_Setting.ini" with the drive letter of g_CurrentFolder ('C' while it is empty).
std::string SnStoreDefaultPath();
// The store in use: SnStoreDefaultPath(), or RUZeriSetting.ini when UseLocalSN is 1. UseLocalSN
// is read at every call.
std::string SnStorePath();
