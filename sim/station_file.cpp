// Reads the station file; its keys and defaults are listed at the top of station_file.h.
#include "sim/station_file.h"
#include "sim/station_file_parts.h"

#include <cctype>
#include <cstdio>

#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/win_error.h"
#include "sim/ini_text.h"

namespace sim {

namespace {

constexpr uint32_t kMaxSlots = 48;

// Splits on commas and blanks.
std::vector<std::string> Items(const std::string& text, const char* separators) {
  std::vector<std::string> items;
  std::string current;
  for (char c : text) {
    if (std::string(separators).find(c) != std::string::npos) {
      if (!Trim(current).empty()) items.push_back(Trim(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!Trim(current).empty()) items.push_back(Trim(current));
  return items;
}

bool ParseHexByte(const std::string& text, uint8_t* out) {
  int64_t value;
  std::string t = Trim(text);
  if (t.size() > 2 && (t[1] == 'x' || t[1] == 'X')) t = t.substr(2);
  if (!ParseNumber("0x" + t, &value) || value < 0 || value > 255) return false;
  *out = static_cast<uint8_t>(value);
  return true;
}

bool ParseCommandFaults(const std::string& text, CommandFault::Kind kind,
                        std::vector<CommandFault>* out) {
  for (const std::string& item : Items(text, ",; ")) {
    CommandFault fault;
    fault.kind = kind;
    std::string spec = item;
    size_t star = spec.find('*');
    if (star != std::string::npos) {
      int64_t count;
      if (!ParseNumber(spec.substr(star + 1), &count) || count < 1 || count > 1000000) return false;
      fault.remaining = static_cast<int>(count);
      spec = spec.substr(0, star);
    }
    size_t plus = spec.find('+');
    if (plus != std::string::npos) {
      int64_t pass;
      if (!ParseNumber(spec.substr(plus + 1), &pass) || pass < 0 || pass > 1000000) return false;
      fault.passFirst = static_cast<int>(pass);
      spec = spec.substr(0, plus);
    }
    size_t colon = spec.find(':');
    if (!ParseHexByte(spec.substr(0, colon), &fault.command)) return false;
    if (colon != std::string::npos) {
      uint8_t sub;
      if (!ParseHexByte(spec.substr(colon + 1), &sub)) return false;
      fault.subCode = sub;
    }
    out->push_back(fault);
  }
  return true;
}

bool ParseBadBlocks(const std::string& text, FlashConfig* flash) {
  if (text.empty()) return true;
  int64_t perPlane;
  if (ParseNumber(text, &perPlane)) {
    if (perPlane < 0 || perPlane > static_cast<int64_t>(flash->blocksPerPlane)) return false;
    flash->badPerPlane = static_cast<uint32_t>(perPlane);
    return true;
  }
  uint32_t blocksPerCe = flash->diesPerCe * flash->planes * flash->blocksPerPlane;
  for (const std::string& item : Items(text, ", ")) {
    if (item.find('*') != std::string::npos) continue;  // a count: sim/station_file_scan.cpp
    size_t colon = item.find(':');
    int64_t ce, block;
    if (colon == std::string::npos || !ParseNumber(item.substr(0, colon), &ce) ||
        !ParseNumber(item.substr(colon + 1), &block) || ce < 0 ||
        ce >= static_cast<int64_t>(flash->ces) || block < 0 ||
        block >= static_cast<int64_t>(blocksPerCe)) {
      return false;
    }
    flash->badBlocks.emplace_back(static_cast<uint32_t>(ce), static_cast<uint32_t>(block));
  }
  return true;
}

// Drive letters such as "E,F" or "E: F:", upper case, in the order given.
bool ParseLetters(const std::string& text, std::string* out) {
  for (const std::string& item : Items(text, ",; ")) {
    bool colon = item.size() == 2 && item[1] == ':';
    if ((item.size() != 1 && !colon) || !std::isalpha(static_cast<unsigned char>(item[0]))) {
      return false;
    }
    *out += static_cast<char>(std::toupper(static_cast<unsigned char>(item[0])));
  }
  return true;
}

// Revisions are eight characters, blank-padded like the drive reports them.
std::string Revision(const std::string& text) {
  std::string r = text.substr(0, 8);
  r.resize(8, ' ');
  return r;
}

}  // namespace

FirmwareState ParseFirmwareState(const std::string& text, bool* ok) {
  std::string t = Lower(Trim(text));
  *ok = true;
  if (t == "mpfw" || t == "flash" || t.empty()) return FirmwareState::kFlashFirmware;
  if (t == "rdtfw" || t == "rdt") return FirmwareState::kRdtFirmware;
  if (t == "boot") return FirmwareState::kBoot;
  if (t == "mpcode" || t == "mcode") return FirmwareState::kMCode;
  *ok = false;
  return FirmwareState::kFlashFirmware;
}

bool ParseStationText(const std::string& text, StationConfig* out, std::string* error) {
  IniText ini(text);
  StationConfig station;
  const char* s = "Station";
  uint32_t slots = static_cast<uint32_t>(ini.GetInt(s, "Slots", 4, 0, kMaxSlots));
  station.tester = ini.GetInt(s, "Tester", 1, 0, 1) != 0;
  station.firstPhysicalDrive =
      static_cast<uint32_t>(ini.GetInt(s, "FirstPhysicalDrive", 1, 0, 255));
  station.testerKind = static_cast<uint8_t>(ini.GetInt(s, "TesterKind", 4, 0, 255));
  station.testerVoltage = static_cast<uint8_t>(ini.GetInt(s, "TesterVoltage", 1, 0, 255));
  station.testerVendor = ini.Get(s, "TesterVendor", "ZnMark").substr(0, 6);
  station.testerProduct = ini.Get(s, "TesterProduct", "SATA3-TESTER").substr(0, 16);
  station.testerFirmware =
      static_cast<uint16_t>(ini.GetInt(s, "TesterFirmware", 0x0105, 0, 0xFFFF));
  station.currentOffset = static_cast<uint16_t>(ini.GetInt(s, "CurrentOffset", 0, 0, 0xFFFF));
  station.tracePath = ini.Get(s, "Trace");
  std::array<uint8_t, 6> key = kDefaultAccessKey;
  std::string keyText = ini.Get(s, "AccessKey");
  if (!keyText.empty()) {
    std::vector<std::string> bytes = Items(keyText, ", ");
    if (bytes.size() != 6) {
      *error = "AccessKey needs six hexadecimal bytes";
      return false;
    }
    for (size_t i = 0; i < 6; ++i) {
      if (!ParseHexByte(bytes[i], &key[i])) {
        *error = "AccessKey needs six hexadecimal bytes";
        return false;
      }
    }
  }

  std::string lettersGiven;  // every volume letter of the station, so none is given twice
  for (uint32_t n = 1; n <= slots; ++n) {
    SlotConfig slot;
    slot.slot = n;
    std::string sec = Format("Slot%u", n);
    slot.physicalDrive = static_cast<uint32_t>(
        ini.GetInt(sec, "PhysicalDrive", station.firstPhysicalDrive + n - 1, 0, 1023));
    slot.hasDrive = ini.HasSection(sec) && ini.GetInt(sec, "Drive", 1, 0, 1) != 0;
    int64_t slotFirmware = ini.GetInt(sec, "TesterFirmware", -1, -1, 0xFFFF);
    if (slotFirmware >= 0) station.slotTesterFirmware[n] = static_cast<uint16_t>(slotFirmware);
    DriveConfig& d = slot.drive;
    d.accessKey = key;
    d.serial = ini.Get(sec, "Serial", Format("SIM%08u", n)).substr(0, 20);
    d.model = ini.Get(sec, "Model", d.model).substr(0, 40);
    d.bootModel = ini.Get(sec, "BootModel", d.bootModel).substr(0, 40);
    d.firmware = Revision(ini.Get(sec, "Firmware", d.firmware));
    d.rdtFirmware = Revision(ini.Get(sec, "RdtFirmware", d.rdtFirmware));
    d.bootCode = Revision(ini.Get(sec, "BootCode", d.bootCode));
    d.mCode = Revision(ini.Get(sec, "MCode", d.mCode));
    bool ok;
    d.state = ParseFirmwareState(ini.Get(sec, "FirmwareState"), &ok);
    if (!ok) {
      *error = Format("[%s] FirmwareState is not MPFW, RDTFW, BOOT or MPCODE", sec.c_str());
      return false;
    }
    FlashConfig& f = d.flash;
    f.ces = static_cast<uint32_t>(ini.GetInt(sec, "CE", f.ces, 1, 16));
    f.diesPerCe = static_cast<uint32_t>(ini.GetInt(sec, "Dies", f.diesPerCe, 1, 8));
    f.planes = static_cast<uint32_t>(ini.GetInt(sec, "Planes", f.planes, 1, 4));
    if (f.planes == 3) f.planes = 2;
    f.blocksPerPlane =
        static_cast<uint32_t>(ini.GetInt(sec, "BlocksPerPlane", f.blocksPerPlane, 16, 8192));
    f.pagesPerBlock =
        static_cast<uint32_t>(ini.GetInt(sec, "PagesPerBlock", f.pagesPerBlock, 16, 4096));
    f.pageSize = static_cast<uint32_t>(ini.GetInt(sec, "PageSize", f.pageSize, 2048, 16384));
    f.channels = static_cast<uint32_t>(ini.GetInt(sec, "Channels", 0, 0, 2));
    std::string cell = Lower(ini.Get(sec, "Cell", "TLC"));
    f.cell = cell == "slc" ? CellType::kSlc : cell == "mlc" ? CellType::kMlc : CellType::kTlc;
    std::string id = ini.Get(sec, "FlashID");
    if (!id.empty()) {
      std::vector<std::string> bytes = Items(id, ", ");
      if (bytes.empty() || bytes.size() > 8) {
        *error = Format("[%s] FlashID needs one to eight hexadecimal bytes", sec.c_str());
        return false;
      }
      f.id.fill(0);
      for (size_t i = 0; i < bytes.size(); ++i) {
        if (!ParseHexByte(bytes[i], &f.id[i])) {
          *error = Format("[%s] FlashID needs one to eight hexadecimal bytes", sec.c_str());
          return false;
        }
      }
    }
    if (!ParseBadBlocks(ini.Get(sec, "BadBlocks"), &f)) {
      *error =
          Format("[%s] BadBlocks is neither a count per plane nor a ce:block list", sec.c_str());
      return false;
    }
    d.dramMb = static_cast<uint32_t>(ini.GetInt(sec, "DRAM", d.dramMb, 0, 1u << 16));
    d.sectors = static_cast<uint64_t>(ini.GetInt(sec, "Sectors", 0, 0, (1LL << 40)));
    int64_t gb = ini.GetInt(sec, "CapacityGB", 0, 0, 100000);
    if (d.sectors == 0 && gb > 0) {
      // The IDEMA rule for a drive of gb (decimal) gigabytes.
      d.sectors = gb >= 50 ? 97696368ULL + 1953504ULL * static_cast<uint64_t>(gb - 50)
                           : static_cast<uint64_t>(gb) * 1953525168ULL / 1000;
    }
    d.dashVersion = ini.Get(sec, "DashVersion", d.dashVersion).substr(0, 2);
    std::string controllerId = ini.Get(sec, "ControllerId");
    if (!controllerId.empty() && (!ParseNumber(controllerId, &d.controllerId) ||
                                  d.controllerId < 0 || d.controllerId >= (int64_t{1} << 42))) {
      *error = Format("[%s] ControllerId needs a number of up to 42 bits", sec.c_str());
      return false;
    }
    d.goodMark = static_cast<int>(ini.GetInt(sec, "GoodMark", -1, -1, 255));
    d.currentMa = static_cast<uint32_t>(ini.GetInt(sec, "CurrentmA", d.currentMa, 0, 5000));
    d.initErrorId = static_cast<uint16_t>(ini.GetInt(sec, "InitErrorID", 0, 0, 0xFFFF));
    d.initErrorInfo = static_cast<uint32_t>(ini.GetInt(sec, "InitErrorInfo", 0, 0, 0xFFFFFFFFLL));
    d.securityFrozen = ini.GetInt(sec, "SecurityFrozen", 0, 0, 1) != 0;
    d.devSleepSupported = ini.GetInt(sec, "DevSleep", 1, 0, 1) != 0;

    FaultConfig& x = slot.faults;
    x.openFails = ini.GetInt(sec, "OpenFail", 0, 0, 1) != 0;
    x.vanishAfter = ini.GetInt(sec, "VanishAfter", -1, -1, 1LL << 40);
    x.generalFailures = static_cast<uint32_t>(ini.GetInt(sec, "GeneralFailures", 0, 0, 1 << 30));
    x.timeouts = static_cast<uint32_t>(ini.GetInt(sec, "Timeouts", 0, 0, 1 << 30));
    x.keyRefused = ini.GetInt(sec, "KeyRefused", 0, 0, 1) != 0;
    x.busyPolls = static_cast<uint32_t>(ini.GetInt(sec, "BusyPolls", 0, 0, 1 << 20));
    std::string rail = Lower(ini.Get(sec, "PowerShort"));
    x.powerShort = rail == "5v" ? 1 : rail == "3v3" ? 2 : rail == "both" ? 3 : 0;
    if (!ParseCardStates(ini.Get(sec, "CardStates"), &x.cardStates)) {
      *error = Format("[%s] CardStates is not SS[:SNCL][*n],... | ... in hexadecimal", sec.c_str());
      return false;
    }
    d.pramCrcFailSection = static_cast<int>(ini.GetInt(sec, "PramCrcFail", -1, -1, 6));
    for (uint32_t ce = 0; ce < 64; ++ce) {
      std::string odd = ini.Get(sec, Format("CEFlashID%u", ce));
      if (odd.empty()) continue;
      std::array<uint8_t, 8> bytes = {};
      std::vector<std::string> items = Items(odd, ", ");
      bool none = Lower(Trim(odd)) == "none";
      if (!none && (items.empty() || items.size() > 8)) {
        *error = Format("[%s] CEFlashID%u needs one to eight hexadecimal bytes or none",
                        sec.c_str(), ce);
        return false;
      }
      for (size_t i = 0; !none && i < items.size(); ++i) {
        if (!ParseHexByte(items[i], &bytes[i])) {
          *error = Format("[%s] CEFlashID%u needs one to eight hexadecimal bytes or none",
                          sec.c_str(), ce);
          return false;
        }
      }
      f.ceIds[ce] = bytes;
    }
    if (!ParseCommandFaults(ini.Get(sec, "FailCommand"), CommandFault::Kind::kFail, &x.commands) ||
        !ParseCommandFaults(ini.Get(sec, "CorruptCommand"), CommandFault::Kind::kCorrupt,
                            &x.commands)) {
      *error = Format("[%s] a command fault is not cmd[:sub][+pass][*count] in hexadecimal",
                      sec.c_str());
      return false;
    }
    if (!ParseLetters(ini.Get(sec, "Volumes"), &d.volumes) ||
        !ParseLetters(ini.Get(sec, "CdromVolumes"), &d.cdromVolumes)) {
      *error = Format("[%s] volume letters are not A to Z, e.g. E,F", sec.c_str());
      return false;
    }
    for (char letter : d.volumes + d.cdromVolumes) {
      if (lettersGiven.find(letter) != std::string::npos) {
        *error = Format("[%s] volume letter %c is given twice", sec.c_str(), letter);
        return false;
      }
      lettersGiven += letter;
    }
    if (!ParseIspKeys(ini, sec, &slot, error) ||
        !ParsePreFormatKeys(ini, sec, &slot, error) ||
        !ParseScanKeys(ini, sec, &slot, error) ||
        !ParseMediaTestKeys(ini, sec, &slot, error) ||
        !ParseRdtLogKeys(ini, sec, &slot, error) ||
        !ParseThirdBbtKeys(ini, sec, &slot, error) ||
        !ParseParamPageKeys(ini, sec, &slot, error)) {
      return false;
    }
    station.slots.push_back(std::move(slot));
  }
  *out = std::move(station);
  return true;
}

bool LoadStationFile(const std::string& path, StationConfig* out, std::string* error) {
  // A regular file only: opening a FIFO would wait for a writer for ever.
  std::string text;
  if (!platform::ReadHostFile(path, &text)) {
    *error = "cannot read the station file " + path + ": " +
             platform::ReadFailureReason(path, platform::GetLastError());
    return false;
  }
  return ParseStationText(text, out, error);
}

}  // namespace sim
