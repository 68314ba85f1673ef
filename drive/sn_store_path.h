// Where the serial-number store lies. The production page and the serial-number engine both
// ask here, so the two never disagree.
//
// The default store is "SATA_Setting.ini" at the root of the drive of the current folder
// ("%c:\SATA_Setting.ini" with the first character of g_CurrentFolder); with UseLocalSN = 1 in
// section "General Info" of RUZeriSetting.ini the station's own RUZeriSetting.ini is the store.
//
// Other station programs may share the store (a link to a shared file, a network drive): both
// paths are marked shared across programs (platform::ShareAcrossPrograms), so that every write of
// the store, by whatever part of the program, is made under the store's cross-process lock.
#pragma once
#include <string>

// "%c:\SATA_Setting.ini" with the drive letter of g_CurrentFolder ('C' while it is empty).
std::string SnStoreDefaultPath();
// The store in use: SnStoreDefaultPath(), or RUZeriSetting.ini when UseLocalSN is 1. UseLocalSN
// is read at every call.
std::string SnStorePath();

// Why the store cannot be used, as "<store> cannot be read: <why>" (platform::
// ProfileUnreadableReason: not a regular file, too large, no profile text, ...) or "<store> cannot
// be used: ..." for a store of several hard links (its saves would split them into separate
// stores); empty for a usable or missing store. Taking numbers from such a store would give
// numbers handed out before: a missing store starts from the first number, a damaged one must not.
std::string SnStoreFault(const std::string& store);

// Start's rewrite of "Last SN" (section "Global_Setting") from "SerialNum" (section "General
// Info", `fallback` when missing), read and written under the store's cross-process lock so that
// it never lands inside another program's hand-out. False (last error set) when the lock could
// not be taken or the write failed; the store is then as it was.
bool SnStoreLastSnFromCounter(const std::string& store, const char* fallback);
