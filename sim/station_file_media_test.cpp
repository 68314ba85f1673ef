// Station-file keys of the media extents and faults, DRAM, sensor, sleep, security, timing window.
#include <cctype>
#include <cstdlib>

#include "sim/station_file_parts.h"

namespace sim {

namespace {

// The SMART page holds 42 entries; the drive has five more of its own.
constexpr size_t kMaxTemperatureEntries = 8;

std::vector<std::string> Split(const std::string& text, const std::string& separators) {
  std::vector<std::string> items;
  std::string current;
  for (char c : text) {
    if (separators.find(c) != std::string::npos) {
      if (!Trim(current).empty()) items.push_back(Trim(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!Trim(current).empty()) items.push_back(Trim(current));
  return items;
}

bool Number(const std::string& text, int64_t minimum, int64_t maximum, int64_t* out) {
  return ParseNumber(Trim(text), out) && *out >= minimum && *out <= maximum;
}

bool HexByte(const std::string& text, uint8_t* out) {
  std::string t = Trim(text);
  if (t.size() > 2 && (t[1] == 'x' || t[1] == 'X')) t = t.substr(2);
  int64_t v = 0;
  if (t.empty() || t.size() > 2 || !ParseNumber("0x" + t, &v)) return false;
  *out = static_cast<uint8_t>(v);
  return true;
}

bool NumberList(const std::string& text, std::vector<uint64_t>* out) {
  for (const std::string& item : Split(text, ", ")) {
    int64_t v = 0;
    if (!Number(item, 0, INT64_MAX, &v)) return false;
    out->push_back(static_cast<uint64_t>(v));
  }
  return true;
}

// n or "forever" (-1).
bool BusyCount(const std::string& text, int64_t* out) {
  if (Lower(Trim(text)) == "forever") {
    *out = -1;
    return true;
  }
  return Number(text, 0, 1000000, out);
}

bool Edge(const std::string& text, uint16_t* out) {
  if (Lower(Trim(text)) == "none") {
    *out = DriveConfig::kMissingEdge;
    return true;
  }
  int64_t v = 0;
  if (!Number(text, 0, 0xFFFF, &v)) return false;
  *out = static_cast<uint16_t>(v);
  return true;
}

bool EdgePair(const std::string& text, uint16_t* min, uint16_t* max) {
  size_t dash = text.find('-');
  return dash != std::string::npos && Edge(text.substr(0, dash), min) &&
         Edge(text.substr(dash + 1), max);
}

// r|w channel[.bank[.die]][@duty]:min-max
bool Window(const std::string& text, DriveConfig::SdllWindow* out) {
  size_t colon = text.find(':');
  if (colon == std::string::npos || colon < 2) return false;
  char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  if (kind != 'r' && kind != 'w') return false;
  out->write = kind == 'w';
  std::string where = text.substr(1, colon - 1);
  size_t at = where.find('@');
  if (at != std::string::npos) {
    int64_t duty = 0;
    if (!Number(where.substr(at + 1), 0, 15, &duty)) return false;
    out->duty = static_cast<int>(duty);
    where = where.substr(0, at);
  }
  std::vector<std::string> parts = Split(where, ".");
  if (parts.empty() || parts.size() > 3) return false;
  int* fields[3] = {&out->channel, &out->bank, &out->die};
  for (size_t i = 0; i < parts.size(); ++i) {
    int64_t v = 0;
    if (!Number(parts[i], 0, i == 0 ? 1 : 63, &v)) return false;
    *fields[i] = static_cast<int>(v);
  }
  return EdgePair(text.substr(colon + 1), &out->min, &out->max);
}

}  // namespace

bool ParseMediaTestKeys(const IniText& ini, const std::string& section, SlotConfig* slot,
                        std::string* error) {
  DriveConfig& d = slot->drive;
  auto bad = [&](const char* key) {
    *error = "[" + section + "] " + key + ": unusable value";
    return false;
  };
  if (!NumberList(ini.Get(section, "UnreadableLBA"), &d.unreadableLbas)) {
    return bad("UnreadableLBA");
  }
  if (!NumberList(ini.Get(section, "UnwritableLBA"), &d.unwritableLbas)) {
    return bad("UnwritableLBA");
  }
  if (!NumberList(ini.Get(section, "AlteredLBA"), &d.alteredLbas)) return bad("AlteredLBA");
  if (!NumberList(ini.Get(section, "DramAltered"), &d.dramAlteredSectors)) {
    return bad("DramAltered");
  }
  std::string temperature = Trim(ini.Get(section, "Temperature", "40"));
  d.temperatures.clear();
  if (Lower(temperature) != "none") {
    for (const std::string& item : Split(temperature, ", ")) {
      int64_t v = 0;
      if (!Number(item, 0, 0xFFFF, &v)) return bad("Temperature");
      d.temperatures.push_back(static_cast<uint16_t>(v));
    }
    if (d.temperatures.size() > kMaxTemperatureEntries) return bad("Temperature");
  }
  d.smartThresholdExceeded = ini.GetInt(section, "SmartThreshold", 0, 0, 1) != 0;
  d.thermalSensorAt = static_cast<int>(ini.GetInt(section, "ThermalSensorAt", -1, -1, 2));
  std::string text = ini.Get(section, "SmartResetBusy");
  if (!text.empty() && !BusyCount(text, &d.smartResetBusy)) return bad("SmartResetBusy");
  text = ini.Get(section, "SmartResetState");
  if (!text.empty() && !HexByte(text, &d.smartResetState)) return bad("SmartResetState");
  d.eraseTimeWord = static_cast<uint16_t>(ini.GetInt(section, "EraseTime", 0, 0, 0xFFFF));
  d.securityLocked = ini.GetInt(section, "SecurityLocked", 0, 0, 1) != 0;
  d.securityExpired = ini.GetInt(section, "SecurityExpired", 0, 0, 1) != 0;
  d.unfreezeFails = ini.GetInt(section, "UnfreezeFails", 0, 0, 1) != 0;
  text = ini.Get(section, "EraseBusy");
  if (!text.empty() && !BusyCount(text, &d.eraseBusy)) return bad("EraseBusy");
  text = ini.Get(section, "EraseState");
  if (!text.empty() && !HexByte(text, &d.eraseState)) return bad("EraseState");

  text = ini.Get(section, "ReadWindow");
  if (!text.empty() && !EdgePair(text, &d.readWindow[0], &d.readWindow[1])) {
    return bad("ReadWindow");
  }
  text = ini.Get(section, "WriteWindow");
  if (!text.empty() && !EdgePair(text, &d.writeWindow[0], &d.writeWindow[1])) {
    return bad("WriteWindow");
  }
  for (const std::string& item : Split(ini.Get(section, "SdllWindows"), ";, ")) {
    DriveConfig::SdllWindow w;
    if (!Window(item, &w)) return bad("SdllWindows");
    d.sdllWindows.push_back(w);
  }
  text = ini.Get(section, "SdllDelays");
  if (!text.empty()) {
    std::vector<std::string> values = Split(text, "/, ");
    if (values.size() != 4) return bad("SdllDelays");
    for (size_t i = 0; i < 4; ++i) {
      int64_t v = 0;
      if (!Number(values[i], 0, 0xFFFF, &v)) return bad("SdllDelays");
      d.sdllDelays[i] = static_cast<uint16_t>(v);
    }
  }
  for (const std::string& item : Split(ini.Get(section, "SdllFail"), ", ")) {
    std::vector<std::string> parts = Split(item, ".");
    if (parts.size() != 3) return bad("SdllFail");
    std::array<int, 3> fail = {};
    for (size_t i = 0; i < 3; ++i) {
      int64_t v = 0;
      if (parts[i] == "*") {
        v = -1;
      } else if (!Number(parts[i], 0, 63, &v)) {
        return bad("SdllFail");
      }
      fail[i] = static_cast<int>(v);
    }
    d.sdllFails.push_back(fail);
  }
  text = ini.Get(section, "PadSetupFail");
  if (!text.empty()) {
    size_t colon = text.find(':');
    int64_t id = 0, info = 0;
    if (colon == std::string::npos || !Number(text.substr(0, colon), 0, 0xFFFF, &id) ||
        !Number(text.substr(colon + 1), 0, 0xFFFFFFFF, &info)) {
      return bad("PadSetupFail");
    }
    d.padSetupRefused = true;
    d.padErrorId = static_cast<uint16_t>(id);
    d.padErrorInfo = static_cast<uint32_t>(info);
  }
  d.interfaceScan = static_cast<uint8_t>(ini.GetInt(section, "InterfaceScan", 0, 0, 255));
  d.clockScan = static_cast<uint8_t>(ini.GetInt(section, "ClockScan", 0, 0, 255));
  return true;
}

}  // namespace sim
