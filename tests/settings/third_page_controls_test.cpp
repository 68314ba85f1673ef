// The parameter page's SMART ID list, RDT limit switch, captions and small handlers.
#include <gtest/gtest.h>

#include "tests/settings/third_page_test.h"

namespace {

using namespace thirdpage;

TEST(ThirdPageSmartIds, BoxesMirrorTheList) {
  struct Case {
    const char* stored;
    bool checkC3;
    const char* saved;
  } cases[] = {{"c5,c3", true, "C5"}, {"C5, C7", false, "C5, C7, C3"}};
  for (const Case& c : cases) {
    Station s;
    Station::Tool("General Info", "SmartIDArray", c.stored);
    Station::Param("Flash Info", "Flh_ID", kDefaultIdText);
    Station::Param("Flash Info", "Flh_Number", "4");
    s.Open();
    if (std::string(c.stored) == "c5,c3") {
      EXPECT_FALSE(s.page.IsDlgButtonChecked(kIdcSmartC3));
      EXPECT_FALSE(s.page.IsDlgButtonChecked(kIdcSmartC5));
      EXPECT_EQ(s.page.m_smartIds, (std::vector<uint8_t>{0xC3, 0xC5}));
    }
    s.Edit();
    s.page.CheckDlgButton(kIdcSmartC3, c.checkC3);
    ASSERT_TRUE(s.ui.Click(s.page, kIdcSave));
    EXPECT_EQ(Station::Read(kRUZeriSettingPath, "General Info", "SmartIDArray"), c.saved);
  }
}

TEST(ThirdPageRdtLimit, CountsOrRatiosByLockState) {
  Station s;
  Station::Tool("General Info", "RDTLimit", "1");
  s.Open();
  for (int id : {kIdcRdtEraseFail, kIdcCountErase, kIdcCountRead}) {
    EXPECT_FALSE(s.C(id)->IsWindowEnabled()) << id;
  }
  EXPECT_TRUE(s.page.IsDlgButtonChecked(kIdcCountPercent));
  s.Edit();
  EXPECT_FALSE(s.C(kIdcRdtEraseFail)->IsWindowEnabled());
  EXPECT_TRUE(s.C(kIdcCountErase)->IsWindowEnabled());
  s.page.CheckDlgButton(kIdcCountPercent, 0);
  s.page.OnBnClickedCountPercent();
  EXPECT_EQ(Station::Read(kRUZeriSettingPath, "General Info", "RDTLimit"), "0");
  EXPECT_TRUE(s.C(kIdcRdtEraseFail)->IsWindowEnabled());
  EXPECT_FALSE(s.C(kIdcCountErase)->IsWindowEnabled());
}

TEST(ThirdPageControls, BoardTypeCancelAndCaptions) {
  Station s;
  Station::Tool("General Info", "Language", "1");
  s.dir.Write("Configuration/System/ENG.ini", "[Set Param]\r\nIDC_BTN_INI_SAVE= Store \r\n");
  s.page.Create();
  s.page.Resize(1200, 900);
  s.page.OnSetActive();
  EXPECT_EQ(s.Text(kIdcSave), "Store");
  EXPECT_EQ(s.Text(kIdcEdit), "");  // no key: an empty caption
  s.Edit();
  s.C(kIdcBoardType)->SetCurSel(4);
  s.page.Notify(kIdcBoardType, ui::Event::kSelChange);
  EXPECT_EQ(Station::Read(".\\param.ini", "Device Info", "MP_BoardType"), "4");

  s.ui.AnswerMessageBox(ui::kIdCancel);
  ASSERT_TRUE(s.ui.Click(s.page, kIdcCancel));
  EXPECT_TRUE(s.page.m_bEditing);
  s.ui.AnswerMessageBox(ui::kIdOk);
  ASSERT_TRUE(s.ui.Click(s.page, kIdcCancel));
  EXPECT_FALSE(s.page.m_bEditing);
  EXPECT_EQ(s.ui.MessageTexts().back(), "Exit without saving?");
  EXPECT_TRUE(s.C(kIdcEdit)->IsWindowEnabled());
  EXPECT_FALSE(s.C(kIdcModelName)->IsWindowEnabled());
  // Not editing: the list's choice is not written.
  s.C(kIdcBoardType)->SetCurSel(2);
  s.page.OnCbnSelchangeBoardType();
  EXPECT_EQ(Station::Read(".\\param.ini", "Device Info", "MP_BoardType"), "4");
}

TEST(ThirdPageControls, SerialRuleDialogThroughItsHook) {
  Station s;
  s.Open();
  s.Edit();
  CThirdPropertyPage::s_snRuleEditor = [](ui::Window*, CThirdPropertyPage::SnRule* rule) {
    rule->start = "A0001";
    return true;
  };
  s.C(kIdcSnSetting)->EnableWindow(true);
  ASSERT_TRUE(s.ui.Click(s.page, kIdcSnSetting));
  CThirdPropertyPage::s_snRuleEditor = nullptr;
  EXPECT_EQ(s.Text(kIdcStartSerial), "A0001");
}

}  // namespace
