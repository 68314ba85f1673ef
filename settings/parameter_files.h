// The parameter files: where they lie, the station section, and the catalogue of every section
// and key with the editors that write it and the non-zero defaults the editors rely on.
//
//   .\param.ini          g_ParamIniPath: the product's device, flash, option and RDT settings
//   .\paramFDB.ini       g_ParamFDBIniPath: flash, clock, auto-capacity and most RDT settings
//   IniFilePath          the product file the parameter page edits (full path; empty default)
//   "%sparam.ini"        the current folder's parameter file (quick page, bin-level page)
//   RUZeriSetting.ini    station, UI and editor settings
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace settings {

// One key of a parameter file. An empty section stands for the station section.
// writers: 'P' the parameter page, 'Q' the quick parameter page, 'B' the bin-level page.
struct ParamKey {
  const char* section;
  const char* key;
  const char* writers;
};

// The keys of param.ini and of paramFDB.ini, section by section.
const std::vector<ParamKey>& ParamIniKeys();
const std::vector<ParamKey>& ParamFdbIniKeys();

// A non-zero default of the run's reads ("" file means param.ini, "FDB" paramFDB.ini).
struct ParamDefault {
  const char* file;
  const char* section;
  const char* key;
  const char* value;
};
const std::vector<ParamDefault>& ParamDefaults();
// The default of a key, or empty (integers 0, texts empty) when it has none of its own.
std::string ParamDefaultOf(bool fdb, const std::string& section, const std::string& key);

// The section of station keys of a station code: "01_EraseAll" .. "12_RMADBG", "04_MP" for a
// code outside 0 to 11.
std::string StationSection(int stationCode);

// IniFilePath of "General Info" of RUZeriSetting.ini (full path of the product file).
std::string ProductFilePath();
// The current folder's parameter file: the current folder (with its trailing backslash)
// followed by "param.ini".
std::string CurrentFolderParamIni();
// True when the two Windows paths name one file (the same mapped path, or one file under two
// names, such as a link).
bool SameFile(const std::string& a, const std::string& b);
// Sets g_ParamIniPath and g_ParamFDBIniPath to their fixed paths again.
void ResetParamPaths();

}  // namespace settings
