// The serial-number engine: composes the drive's number from the store's mask, date rule and
// counter, puts it into the record being built and saves the next number.
//
// Store keys ("General Info" unless named): SerialNum (counter), SerialNumEnd, SerialNumMask,
// SerialNumLength, SerialNumAddDate, SerialNumDateType, SN_Overflow, Port_No<slot>;
// Global_Setting / Last SN (next number, wins over SerialNum); Options / UseBarCode.
//
// A number must never be handed out twice: the store's writers' lock is held from reading the
// counter to saving the next one, the next number is on disk (Last SN, SerialNum and the end
// mark in one replacement) before the hand-out returns, and the drive's report and the run's
// logs name the number only after that save. A counter at its end is handed out once more and marks
// the range used up; a counter past the end, or an advance that would not fit the counter digits,
// is never handed out.
#include "firmware/serial_number.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "drive/ini_access.h"
#include "drive/path_globals.h"
#include "drive/slot_worker.h"
#include "drive/sn_store_path.h"
#include "drive/station_utils.h"
#include "platform/clock.h"
#include "platform/file_ops.h"
#include "platform/format.h"
#include "platform/profile.h"

namespace {

constexpr const char* kGeneral = "General Info";
constexpr const char* kGlobal = "Global_Setting";
constexpr const char* kFirstCounter = "00000000000000000001";
constexpr size_t kMaxSerialLength = 20;  // the record field and the store's counter keys
constexpr size_t kSerialOffset = 18;

// Function-local, so that a source installed during static initialisation survives.
struct AutoRunSource {
  std::mutex mutex;
  std::function<bool()> source;
};
AutoRunSource& TheAutoRunSource() {
  static AutoRunSource instance;
  return instance;
}

// A store that exists but cannot be read must not restart the counter.
bool StoreUnreadable(const std::string& store) { return !SnStoreFault(store).empty(); }

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// strftime's "%W": week of the year, weeks starting on Monday, 00 to 53.
int MondayWeek(const platform::SystemTime& local) {
  static const int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  int month = local.wMonth >= 1 && local.wMonth <= 12 ? local.wMonth : 1;
  int yearDay = kDaysBefore[month - 1] + local.wDay - 1;
  if (month > 2 && IsLeapYear(local.wYear)) ++yearDay;
  int daysSinceMonday = (local.wDayOfWeek + 6) % 7;
  return (yearDay + 7 - daysSinceMonday) / 7;
}

// The placeholder of a date type and the date form that replaces it; false for another type.
bool DateForm(int type, std::string* placeholder, std::string* form) {
  platform::SystemTime utc{};
  platform::GetSystemTime(&utc);
  platform::SystemTime local{};
  platform::GetLocalTime(&local);
  std::string week = Format("%02d", MondayWeek(local));
  int year = utc.wYear, month = utc.wMonth, day = utc.wDay;
  static const char kMonthDigit[] = "0123456789ABCDEF";
  switch (type) {
    case 0:
      *placeholder = "YYYYMMDD";
      *form = Format("%04d%02d%02d", year, month, day);
      return true;
    case 1:
      *placeholder = "YYMMDD";
      *form = Format("%02d%02d%02d", year - 2000, month, day);
      return true;
    case 2:
      *placeholder = "YMDD";
      *form = Format("%d%c%02d", year % 10, kMonthDigit[month & 15], day);
      return true;
    case 3:
      *placeholder = "YYYYMM";
      *form = Format("%04d%02d", year, month);
      return true;
    case 4:
      *placeholder = "YYMM";
      *form = Format("%d%02d", year - 2000, month);
      return true;
    case 5:
      *placeholder = "YYYYWW";
      *form = Format("%04d%s", year, week.c_str());
      return true;
    case 6:
      *placeholder = "YYWW";
      *form = Format("%02d%s", year - 2000, week.c_str());
      return true;
    default:
      return false;
  }
}

void ReplaceAll(std::string* text, const std::string& from, const std::string& to) {
  for (size_t at = text->find(from); at != std::string::npos; at = text->find(from, at + to.size()))
    text->replace(at, from.size(), to);
}

// The leading decimal digits of a text as a number (0 when none).
double LeadingNumber(const std::string& text) {
  double value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The last c characters of a number split into a high part and the low 10 digits, since the
// counter may be longer than a double holds exactly.
struct CounterParts {
  double high = 0;
  double low = 0;
  bool operator==(const CounterParts&) const = default;
  bool Above(const CounterParts& o) const {
    return high > o.high || (high == o.high && low > o.low);
  }
};

CounterParts SplitCounter(const std::string& text, size_t c) {
  std::string digits = text.size() > c ? text.substr(text.size() - c) : text;
  CounterParts parts;
  if (c > 10 && digits.size() > 10) {
    parts.low = LeadingNumber(digits.substr(digits.size() - 10));
    parts.high = LeadingNumber(digits.substr(0, digits.size() - 10));
  } else {
    parts.low = LeadingNumber(digits);
  }
  return parts;
}

// The counter text after one step up, or false when it would not fit c digits.
bool NextCounterText(CounterParts current, size_t c, std::string* text) {
  std::string low = Format("%.0f", current.low + 1);
  if (low.size() > 10) {
    *text = Format("%.0f", current.high + 1) + "0000000000";
  } else if (current.high == 0) {
    *text = low;
  } else {
    *text = Format("%.0f%010.0f", current.high, current.low + 1);
  }
  return text->size() <= c;
}

}  // namespace

bool SerialAutoRunMode() {
  AutoRunSource& s = TheAutoRunSource();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.source ? s.source() : false;
}

void SetSerialAutoRunSource(std::function<bool()> source) {
  AutoRunSource& s = TheAutoRunSource();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.source = std::move(source);
}

void CSlotWorker::PutSerialIntoRecord(const std::string& serial) {
  uint8_t* record = m_pInfoBlock2 + kSerialOffset;
  for (size_t i = 0; i < serial.size() && i < kMaxSerialLength; i += 2) {
    if (i + 1 < serial.size()) record[i] = static_cast<uint8_t>(serial[i + 1]);
    record[i + 1] = static_cast<uint8_t>(serial[i]);
  }
}

bool CSlotWorker::GetSerialNumber(bool getOnly) {
  if (!BuffersReady()) return false;
  const std::string store = SnStorePath();
  // A failed hand-out leaves the drive without a number: a number kept here would name this
  // drive's records while the next drive receives it.
  auto storeFailed = [&](const char* what) {
    Fail("S_x04", Format("%s SerialNumber file %s failed!!!", what, store.c_str()));
    m_strDriveSN.clear();
    return false;
  };
  // Other station programs may share the store: the lock holds from the read of the counter to
  // the save of the next number.
  platform::ProfileFileLock storeLock(store, platform::LockScope::kProcesses);
  if (!storeLock.held()) return storeFailed("Read");

  if (driveini::ReadInt(store, kGeneral, "SN_Overflow", 0) == 1) {
    Fail("M_T60", "SerialNumber out of range!");
    return false;
  }
  if (StoreUnreadable(store)) return storeFailed("Read");
  m_strSerialCounter = driveini::ReadTrimmed(store, kGeneral, "SerialNum", "", 21);
  if (m_strSerialCounter.empty()) {
    m_strSerialCounter = kFirstCounter;
    driveini::WriteText(store, kGeneral, "SerialNum", m_strSerialCounter);
  }

  if (driveini::ReadInt(g_ParamIniPath, "Options", "AutoIncreseSerialNum", 1) == 0) {
    m_strDriveSN = m_strSerialCounter;
    PutSerialIntoRecord(m_strDriveSN);
    return true;
  }

  std::string lastSN = driveini::ReadTrimmed(store, kGlobal, "Last SN", "", 21);
  bool autoRun = SerialAutoRunMode();
  int useBarCode = driveini::ReadInt(store, "Options", "UseBarCode", 0);
  size_t prefixLength = 0;
  if (useBarCode != 0 && !autoRun) {
    m_strDriveSN =
        driveini::ReadText(store, kGeneral, Format("Port_No%u", m_nSlotNo).c_str(), "", 260);
  } else {
    if (!lastSN.empty() && lastSN != "0") m_strSerialCounter = lastSN;
    std::memset(m_pInfoBlock2 + kSerialOffset, ' ', kMaxSerialLength);
    std::string mask =
        driveini::ReadTrimmed(store, kGeneral, "SerialNumMask", "####################", 255);
    int length = driveini::ReadInt(store, kGeneral, "SerialNumLength", 20);
    if (length < 0) length = 0;
    std::string addDate = driveini::ReadTrimmed(store, kGeneral, "SerialNumAddDate", "0", 255);
    int dateType = driveini::ReadInt(store, kGeneral, "SerialNumDateType", 0);

    size_t hash = mask.find('#');
    std::string prefix = mask.substr(0, std::min<size_t>(hash, static_cast<size_t>(length)));
    std::string placeholder, form;
    if (addDate != "0" && DateForm(dateType, &placeholder, &form)) {
      ReplaceAll(&prefix, placeholder, form);
    }
    prefixLength = prefix.size();
    std::string counterPart;
    if (static_cast<size_t>(length) > prefixLength) {
      size_t want = static_cast<size_t>(length) - prefixLength;
      counterPart = m_strSerialCounter.size() > want
                        ? m_strSerialCounter.substr(m_strSerialCounter.size() - want)
                        : m_strSerialCounter;
    }
    m_strDriveSN = prefix + counterPart;
    m_strSerialCounter = m_strDriveSN;
  }

  // Only 20 characters reach the record: a longer number would lose its counter digits there
  // and drives could share one.
  if (m_strDriveSN.size() > kMaxSerialLength) {
    Fail("S_x22", Format("Serial Number %s is longer than %zu characters !!!", m_strDriveSN.c_str(),
                         kMaxSerialLength));
    m_strDriveSN.clear();
    return false;
  }

  bool advance = (m_nRunMode == 1 || m_nRunMode == 10 || m_nRunMode == 11) && !getOnly;
  bool barCodeNumber = useBarCode != 0 && !autoRun;
  size_t counterDigits = m_strDriveSN.size() - prefixLength;
  std::string endText =
      driveini::ReadTrimmed(store, kGeneral, "SerialNumEnd", "99999999999999999999", 255);
  CounterParts current = SplitCounter(m_strDriveSN, counterDigits);
  CounterParts end = SplitCounter(endText, counterDigits);
  if (advance && !barCodeNumber && current.Above(end)) {
    driveini::WriteText(store, kGeneral, "SN_Overflow", "1");
    Fail("M_T60", "SerialNumber out of range!");
    m_strDriveSN.clear();
    return false;
  }

  PutSerialIntoRecord(m_strDriveSN);

  int v = driveini::ReadInt(g_ParamIniPath,
                            GetStageFolderName(static_cast<int>(m_nTestStation)).c_str(),
                            "Check_RDT_Table", 0);
  if (v == 1) v = driveini::ReadInt(g_ParamIniPath, "BardCode Setting", "GetSN_From_SelfBNLog", 0);
  const std::string reportLine =
      Format(v != 0 ? "Temp Serial Number: %s" : "Serial Number write to infoblock: %s",
             m_strDriveSN.c_str());

  if (!advance) {
    WriteReport(reportLine, true);
    return true;
  }
  std::string next = m_strDriveSN;
  std::string counterText;
  bool saveCounter = !(useBarCode == 1 && !autoRun);
  bool fits = NextCounterText(current, counterDigits, &counterText);
  // The end of the range, or a saved advance past the counter digits (which would wrap to
  // numbers already handed out): this drive has the last number, the next hand-out fails.
  bool lastOfRange = current == end || (saveCounter && !fits);
  if (!lastOfRange && fits) {
    if (counterText.size() < next.size()) {
      counterText.insert(0, next.size() - counterText.size(), '0');
    }
    next.replace(prefixLength, next.size() - prefixLength,
                 counterText.substr(prefixLength, next.size() - prefixLength));
  }
  // One replacement of the store: no reader and no kill sees part of a hand-out. The drive's
  // records name the number only once the store holds the next one.
  std::vector<platform::ProfileValue> save;
  if (lastOfRange) save.push_back({kGeneral, "SN_Overflow", "1"});
  if (saveCounter) {
    save.push_back({kGlobal, "Last SN", next});
    save.push_back({kGeneral, "SerialNum", next});
  }
  if (!save.empty() && !platform::WritePrivateProfileValuesA(save, store.c_str())) {
    return storeFailed("Save");
  }
  WriteReport(reportLine, true);
  if (saveCounter) {
    driveini::WriteText(m_strTotalLogPath, "Serial Number", "Last Serial Number", next);
    driveini::WriteText(m_strRecordSNPath, "Serial Number", "Last Serial Number", next);
  }
  return true;
}
