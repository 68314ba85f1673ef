// The demo station's caption file and error-code list hold what the windows read and what the
// runs give.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "drive/error_codes.h"
#include "tests/e2e/demo_run.h"
#include "viewers/error_code_list_dlg.h"

namespace {

using e2etest::DemoText;

// Section to key to value, of an INI text without carriage returns.
std::map<std::string, std::map<std::string, std::string>> ParseIni(const std::string& text) {
  std::map<std::string, std::map<std::string, std::string>> out;
  std::string section;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == '[') {
      section = line.substr(1, line.find(']') - 1);
      continue;
    }
    size_t eq = line.find('=');
    if (eq != std::string::npos) out[section][line.substr(0, eq)] = line.substr(eq + 1);
  }
  return out;
}

TEST(DemoStationFiles, CaptionFileHasTheResultDialogCaptions) {
  auto ini = ParseIni(DemoText("Configuration/System/ENG.ini"));
  for (const char* key : {"IDC_BTN_OPEN_FILE", "IDC_BTN_OPEN_FOLDER", "IDC_STATIC_STATE",
                          "IDC_STATIC_ERR_CODE", "IDC_STATIC_ERR_MSG", "IDC_STATIC_RDT_LOG"}) {
    EXPECT_FALSE(ini["Result Dialog"][key].empty()) << key;
  }
  // The sections the other windows read are still there.
  for (const char* section : {"Set Param", "SN Setting", "SN BarCode"}) {
    EXPECT_FALSE(ini[section].empty()) << section;
  }
}

TEST(DemoStationFiles, ErrorCodeListNamesEveryCodeUnderItsNumber) {
  // Number shown in a cell to the codes the row names.
  std::map<std::string, std::string> rows;
  std::istringstream in(DemoText("Configuration/System/ErrorCodeList.txt"));
  for (std::string line; std::getline(in, line);) {
    ASSERT_LT(line.size(), 254u) << line;  // one row a line
    std::string number = CErrorCodeListDlg::GetField(line, '\t', 0);
    EXPECT_FALSE(CErrorCodeListDlg::GetField(line, '\t', 1).empty()) << line;
    EXPECT_EQ(rows.count(number), 0u) << "two rows for " << number;
    rows[number] = CErrorCodeListDlg::GetField(line, '\t', 2);
  }
  InitErrorCodeMap();
  std::vector<std::string> codes;
  for (const auto& [code, value] : g_ErrorCodeMap) codes.push_back(code);
  // Codes the runs give that have no entry of their own.
  for (const char* code : {"H_AF", "I_T06", "S_F01", "T_x06"}) codes.push_back(code);
  for (std::string code : codes) {
    std::string number = ErrorCodeNumberText(code);
    while (!code.empty() && code.back() == ' ') code.pop_back();
    ASSERT_TRUE(rows.count(number)) << code << " " << number;
    EXPECT_NE(rows[number].find(code), std::string::npos) << code << " " << number;
  }
  g_ErrorCodeMap.clear();
}

}  // namespace
