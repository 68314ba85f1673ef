// The copy of the settings in the slot report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/drive/identity_fixture.h"

namespace {

using drivetest::IdentityStation;
using drivetest::StartedWorker;

// The report from the settings copy's first header on, split into lines (CR LF kept).
std::vector<std::string> CopyLines(const std::string& report) {
  std::vector<std::string> lines;
  size_t pos = report.find("[RUZeriSetting]\r\n");
  while (pos != std::string::npos && pos < report.size()) {
    size_t end = report.find("\r\n", pos);
    if (end == std::string::npos) break;
    lines.push_back(report.substr(pos, end + 2 - pos));
    pos = end + 2;
  }
  return lines;
}

size_t IndexOf(const std::vector<std::string>& lines, const std::string& line) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == line) return i;
  }
  return lines.size();
}

TEST(SettingsReport, EveryKeyLineStandsWhenTheFilesAreMissing) {
  IdentityStation station("");
  ASSERT_TRUE(station.ok()) << station.error();
  auto worker = StartedWorker();
  worker->WriteSettingsReport();
  std::vector<std::string> lines = CopyLines(station.Report());
  ASSERT_EQ(lines.size(), 100u) << station.Report();
  EXPECT_EQ(lines[1], "BuildVersion= \r\n");
  EXPECT_EQ(lines[10], "[Param]\r\n");
  EXPECT_EQ(lines[13], "ControllerType=ZN7408 \r\n");
  EXPECT_EQ(lines[17], "Set Firmware Name= \r\n");
  EXPECT_EQ(lines[48], "SetBin9Cap= \r\n");
  EXPECT_EQ(lines[49], "[ParamFDB]\r\n");
  EXPECT_EQ(lines[61], "FlhIDMask= \r\n");
  EXPECT_EQ(lines[79], "AutoCapacity_MaxBadPercent_16CE= \r\n");
  EXPECT_EQ(lines[98], "SLC_ECC_threshold= \r\n");
  EXPECT_EQ(lines[99], std::string(60, '*') + " \r\n");
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == 0 || i == 10 || i == 13 || i == 49 || i == 99) continue;
    EXPECT_NE(lines[i].find("= \r\n"), std::string::npos) << lines[i];
  }
}

TEST(SettingsReport, ValuesAreCopiedAsReadAndCut) {
  IdentityStation station("");
  ASSERT_TRUE(station.ok()) << station.error();
  station.Ini(".\\Configuration\\System\\RUZeriSetting.ini", "General Info", "TestStation", "MP");
  station.Ini(".\\param.ini", "Options", "Set Firmware Name", "%d%s");
  station.Ini(".\\param.ini", "Options", "SetBin10Cap", "512");
  station.Ini(".\\param.ini", "General Info", "ControllerType", "OTHER");
  station.Ini(".\\paramFDB.ini", "Options", "AutoCapacity_MaxBadPercent_17CE", "3");
  station.Ini(".\\paramFDB.ini", "RDT", "Cycle", std::string(300, 'c'));
  auto worker = StartedWorker();
  worker->WriteSettingsReport();
  std::vector<std::string> lines = CopyLines(station.Report());
  ASSERT_EQ(lines.size(), 100u);
  EXPECT_LT(IndexOf(lines, "TestStation=MP \r\n"), lines.size());
  EXPECT_LT(IndexOf(lines, "Set Firmware Name=%d%s \r\n"), lines.size());
  EXPECT_LT(IndexOf(lines, "ControllerType=ZN7408 \r\n"), lines.size());
  EXPECT_LT(IndexOf(lines, "Cycle=" + std::string(249, 'c') + " \r\n"), lines.size());
  EXPECT_EQ(station.Report().find("SetBin10Cap"), std::string::npos);
  EXPECT_EQ(station.Report().find("_17CE"), std::string::npos);
}

}  // namespace
