// The fixed lists of the Set Param(new) page. Entry indexes are what the files store.
#pragma once
#include <string>
#include <vector>

#include "platform/format.h"
#include "settings/new_setting_page.h"

namespace newsetting {

using Page = CPropertyPage_NewSetting;

// "CE0" .. "CE7" are 1906 .. 1913, "CE8" .. "CE15" 1915 .. 1922.
inline int CeBoxId(int n) { return n < 8 ? Page::kIdCe0 + n : Page::kIdCe8 + (n - 8); }

// One RDT fail row: ratio combo and count edit with their paramFDB.ini keys.
struct FailRow {
  int labelId;
  int ratioId;
  int countId;
  const char* ratioKey;
  const char* countKey;
};
inline const FailRow kFailRows[3] = {
    {Page::kIdEraseFailLabel, Page::kIdEraseFailRatio, Page::kIdEraseFailCount,
     "RDT_MaxEraseBadBlkRatio", "RDT_MaxEraseBadBlkCount"},
    {Page::kIdProgramFailLabel, Page::kIdProgramFailRatio, Page::kIdProgramFailCount,
     "RDT_MaxProgBadBlkRatio", "RDT_MaxProgBadBlkCount"},
    {Page::kIdReadFailLabel, Page::kIdReadFailRatio, Page::kIdReadFailCount,
     "RDT_MaxReadBadBlkRatio", "RDT_MaxReadBadBlkCount"},
};

// The SMART boxes and their keys of "Options" of param.ini.
struct BoxKey {
  int id;
  const char* key;
};
inline const BoxKey kSmartBoxes[7] = {
    {Page::kIdResetSmart, "AfterMpDoResetSMART"}, {Page::kIdSmart01, "DisableSmart01"},
    {Page::kIdSmartC2, "DisableSmartC2"},         {Page::kIdSmartC3, "DisableSmartC3"},
    {Page::kIdSmartC4, "DisableSmartC4"},         {Page::kIdSmartC5, "DisableSmartC5"},
    {Page::kIdSmartC7, "DisableSmartC7"},
};

// `head` followed by the numbers first .. last.
inline std::vector<std::string> Numbered(std::vector<std::string> head, int first, int last) {
  for (int n = first; n <= last; ++n) head.push_back(platform::Format("%d", n));
  return head;
}

inline const std::vector<std::string> kPretestEntries = {
    "0.Default", "1.Ref. OBB", "2.Don't Ref. OBB", "3.Ref. LBB", "4.Don't Ref. and Skip OBB"};
inline const std::vector<std::string> kBoardTypeEntries = {"Default", "25INCH", "UNIT",
                                                           "OneSIDE", "MO297",  "M2"};
inline const std::vector<std::string> kFlashIfEntries = {"Default", "Toggle 2", "Toggle 1",
                                                         "Legacy"};
inline const std::vector<std::string> kWriteClockEntries = {"0",   "10",  "40",  "50",  "83",
                                                            "100", "133", "166", "200", "266"};
inline const std::vector<std::string> kCapacityEntries = {
    "2000", "1024", "1000", "960", "896", "840", "768", "750", "720", "640", "600", "512", "500",
    "480",  "448",  "420",  "384", "360", "320", "300", "256", "240", "192", "180", "160", "128",
    "120",  "110",  "100",  "90",  "64",  "60",  "32",  "30",  "28",  "24",  "16",  "8",   "0"};
inline std::vector<std::string> CacheSizeEntries() {
  return Numbered({"Default", "Optimize", "1/10", "1/4", "1/3", "1/2", "6"}, 11, 100);
}
inline std::vector<std::string> MaxBadEntries() { return Numbered({"default"}, 1, 99); }
inline std::vector<std::string> RdtMaxBadEntries() {
  return Numbered({"Don't care", "Auto"}, 1, 99);
}
inline std::vector<std::string> FailRatioEntries() { return Numbered({"Don't care"}, 1, 99); }
inline std::vector<std::string> EccEntries() { return Numbered({"default"}, 1, 560); }
inline std::vector<std::string> FixedTempEntries() {
  return Numbered({"External", "Internal"}, 2, 99);
}
inline std::vector<std::string> TempMaxEntries() { return Numbered({"0", "1"}, 2, 99); }

// The clock lists as loading fills them from the stored interface.
inline std::vector<std::string> LoadClockEntries(int flashIf) {
  if (flashIf == 1 || flashIf == 2) return {"50", "83", "100", "133", "166", "200", "266"};
  if (flashIf == 3) return {"50", "83", "100"};
  return {"Default"};
}

// The clock lists and their choices after a new interface is picked.
struct ClockChoice {
  std::vector<std::string> rdt;
  const char* rdtPick;
  std::vector<std::string> mp;
  const char* mpPick;
};
inline const ClockChoice& ClockChoiceOf(int flashIf) {
  static const ClockChoice kChoices[4] = {
      {{"Default"}, "Default", {"Default"}, "Default"},
      {{"100", "133", "166", "200", "266"}, "100", {"133", "166", "200", "266"}, "200"},
      {{"83", "100", "133", "166"}, "83", {"83", "100", "133", "166"}, "100"},
      {{"50", "83", "100"}, "50", {"50", "83", "100"}, "50"},
  };
  return kChoices[flashIf >= 1 && flashIf <= 3 ? flashIf : 0];
}

}  // namespace newsetting
