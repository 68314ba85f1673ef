// The access-code dialogs and the editors' protocol.
#include "settings/access_lock.h"

#include <gtest/gtest.h>

#include <string>

#include "drive/station_utils.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "settings/parameter_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_driver.h"

namespace {

using namespace settings;

constexpr const char* k1234Hash =
    "pbkdf2-sha256$1000$7a6e2d73746174696f6e2d73616c7421$"
    "72361be39227a40ea4305f91df8fa6c71fe0c8dcf3ecaa8408a0991df7d3a9a2";
constexpr const char* kAbcdHash =
    "pbkdf2-sha256$1000$7a6e2d73746174696f6e2d73616c7421$"
    "272de08c4b62a60762a984140769aa25c3157fca0019b55e642145c333f1d37b";

struct Station {
  Station() : guard(dir.path()) {
    platform::SetProfileFlush(false);
    dir.Write("Configuration/System/.keep", "");
  }
  ~Station() { platform::SetProfileFlush(true); }
  void Setting(const char* section, const char* key, const std::string& value) {
    platform::WritePrivateProfileStringA(section, key, value.c_str(), kRUZeriSettingPath);
  }
  testsupport::TempDir dir;
  platform::StationFolderGuard guard;
  testsupport::UiDriver ui;
};

template <class D>
int Answer(Station& s, const std::string& typed) {
  D dialog;
  s.ui.OnNextModal([&](ui::Dialog& d) {
    s.ui.Type(d, D::kIdCode, typed);
    s.ui.Click(d, ui::kIdOk);
  });
  dialog.DoModal();
  return dialog.m_nResult;
}

TEST(PasswordDialog, ClearAndHashedInIniPassword) {
  Station s;
  struct Case {
    const char* stored;
    const char* typed;
    int result;
  } cases[] = {{" 1234 ", "1234", kAccessAccepted},
               {" 1234 ", "1243", kAccessWrong},
               {"1234567890", "123456789", kAccessAccepted},  // the first 9 characters
               {k1234Hash, "1234", kAccessAccepted},
               {k1234Hash, "12345", kAccessWrong},
               {"pbkdf2-sha256$1000$zz$00", "1234", kAccessWrong}};
  for (const Case& c : cases) {
    s.Setting("OP Setting", "INIPassword", c.stored);
    EXPECT_EQ(Answer<CPasswordDlg>(s, c.typed), c.result) << c.stored << " / " << c.typed;
  }
  CPasswordDlg left;
  s.ui.OnNextModal([&](ui::Dialog& d) { s.ui.Close(d); });
  left.DoModal();
  EXPECT_EQ(left.m_nResult, kAccessLeft);
  EXPECT_TRUE(s.ui.MessageTexts().empty());
}

// A stored code costs at most the bound's iterations to check; one iteration more accepts
// nothing, as a malformed value accepts nothing.
TEST(HashedCode, IterationsAreBounded) {
  const std::string salt = "$7a6e2d73746174696f6e2d73616c7421$";
  const std::string atBound = "pbkdf2-sha256$" + std::to_string(kMaxHashIterations) + salt +
                              "bbbf496e1f40d8d7f34bde3d69ba5fb94fb324cd8da4c69f7a5bd0412d97e1c4";
  const std::string beyond = "pbkdf2-sha256$" + std::to_string(kMaxHashIterations + 1) + salt +
                             "649dec435c5e9e9d2e752c4101f8fb18df7f76122853c6213f711a120a492c87";
  ASSERT_EQ(kMaxHashIterations, 10000);  // the keys above are of 10000 and 10001 iterations
  EXPECT_TRUE(MatchesHashedCode(k1234Hash, "1234"));
  EXPECT_TRUE(MatchesHashedCode(atBound, "1234"));
  EXPECT_FALSE(MatchesHashedCode(beyond, "1234"));
  EXPECT_FALSE(MatchesHashedCode("pbkdf2-sha256$10000000" + salt + std::string(64, '0'), "1234"));
}

TEST(PasswordCfgDialog, OddBytesOfTheFileAsTextModeReadsThem) {
  Station s;
  struct Case {
    std::string file;
    const char* typed;
    int result;
  } cases[] = {{"_1_2_3_4_", "12345", kAccessAccepted},
               {"_1_2_3_4_", "123", kAccessWrong},
               {"_a_b_c_d_", "ABCD", kAccessWrong},
               {"_1\r\n2_3_4", "1234", kAccessAccepted},
               {std::string("_1_2\x1A"
                            "3_4_"),
                "12", kAccessAccepted},
               {"", "", kAccessAccepted}};
  for (const Case& c : cases) {
    s.dir.Write("Configuration/System/Password.cfg", c.file);
    EXPECT_EQ(Answer<CPasswordCfgDlg>(s, c.typed), c.result) << c.typed;
  }
}

TEST(PasswordCfgDialog, WithoutTheFileTheHashedDefaultApplies) {
  Station s;
  EXPECT_EQ(Answer<CPasswordCfgDlg>(s, "5821"), kAccessAccepted);
  EXPECT_EQ(Answer<CPasswordCfgDlg>(s, "5822"), kAccessWrong);
  s.Setting("OP Setting", "AccessCodeDefault", kAbcdHash);
  EXPECT_EQ(Answer<CPasswordCfgDlg>(s, "abcd"), kAccessAccepted);
  EXPECT_EQ(Answer<CPasswordCfgDlg>(s, "5821"), kAccessWrong);
}

TEST(EditorProtocol, LockFlagFileAndDialog) {
  Station s;
  s.Setting("General Info", "LockIniFile", " 1 ");
  EXPECT_FALSE(BeginProtectedEdit(nullptr, true));
  EXPECT_EQ(s.ui.MessageTexts(), std::vector<std::string>{"INI is Locked!!"});
  s.Setting("General Info", "LockIniFile", "01");
  EXPECT_TRUE(BeginProtectedEdit(nullptr, true)) << "no Password.cfg: no dialog";
  s.dir.Write("Configuration/System/Password.cfg", "_1_2_3_4_");
  s.ui.OnNextModal([&](ui::Dialog& d) { s.ui.Close(d); });
  EXPECT_FALSE(BeginProtectedEdit(nullptr, true));
  EXPECT_EQ(s.ui.MessageTexts().size(), 1u) << "leaving the dialog says nothing";
  s.ui.OnNextModal([&](ui::Dialog& d) {
    s.ui.Type(d, CPasswordCfgDlg::kIdCode, "9999");
    s.ui.Click(d, ui::kIdOk);
  });
  EXPECT_FALSE(BeginProtectedEdit(nullptr, false));
  EXPECT_EQ(s.ui.MessageTexts().back(), "Fail");
  s.ui.OnNextModal([&](ui::Dialog& d) {
    s.ui.Type(d, CPasswordCfgDlg::kIdCode, "1234");
    s.ui.Click(d, ui::kIdOk);
  });
  EXPECT_TRUE(BeginProtectedEdit(nullptr, false));
}

TEST(ParameterFiles, CatalogueAndStationSections) {
  EXPECT_EQ(ParamIniKeys().size(), 252u);
  EXPECT_EQ(ParamFdbIniKeys().size(), 114u);
  EXPECT_EQ(StationSection(0), "01_EraseAll");
  EXPECT_EQ(StationSection(11), "12_RMADBG");
  EXPECT_EQ(StationSection(12), "04_MP");
  EXPECT_EQ(StationSection(-1), "04_MP");
  EXPECT_EQ(ParamDefaultOf(false, "General Info", "MaxCurrent"), "400");
  EXPECT_EQ(ParamDefaultOf(true, "Options", "FlhIDMask"), "FF036F000F3200");
  EXPECT_EQ(ParamDefaultOf(true, "General Info", "MaxCurrent"), "");
}

}  // namespace
