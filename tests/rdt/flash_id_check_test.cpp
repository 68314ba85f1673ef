// The flash-ID and controller-firmware check against the simulated drive.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "drive/flash_id_mask.h"
#include "tests/drive/identity_fixture.h"

namespace {

using drivetest::IdentityStation;
using drivetest::StartedWorker;
using Id = std::array<uint32_t, 7>;

Id Recorded(const CSlotWorker& w) {
  Id id;
  for (int i = 0; i < 7; ++i) id[i] = w.m_dwFlashID[i];
  return id;
}

int Count(const std::vector<std::string>& trace, const std::string& part) {
  int n = 0;
  for (const std::string& line : trace) n += line.find(part) != std::string::npos ? 1 : 0;
  return n;
}

// Restores the page's mask box after a test.
struct MaskGuard {
  ~MaskGuard() { SetMainPageFlashIdMaskProvider(nullptr); }
};

TEST(FlashIdCheck, FindsRecordsAndJudgesTheFlash) {
  struct Case {
    const char* name;
    std::string keys;
    const char* flhId;
    const char* mask;  // null: FlhIDMask's default
    bool result;
    Id id;
    int adjusted;
    int sbrm;
  };
  const std::string ec = "FlashID=EC D7 94 7A 54 43 01\n";
  const Case cases[] = {
      {"match",
       "",
       "98 3C 98 B3 76 72 08",
       nullptr,
       true,
       {0x98, 0x3C, 0x98, 0xB3, 0x76, 0x72, 0x08},
       0,
       0},
      {"adjusted",
       "FlashID=98 DE 95 32 7A 55 0A\n",
       "98 ee 95 32 7a 55 0a",
       nullptr,
       true,
       {0x98, 0xEE, 0x95, 0x32, 0x7A, 0x55, 0x0A},
       1,
       0},
      {"seventh byte free",
       "FlashID=98 D7 94 32 76 55 3C\n",
       "98 e7 94 32 76 55 3c",
       nullptr,
       true,
       {0x98, 0xE7, 0x94, 0x32, 0x76, 0x55, 0x3C},
       1,
       0},
      {"no mask: first present",
       "CE=4\nCEFlashID0=none\nCEFlashID1=2C 44 44 4B A9 00 00\n",
       "11 22 33 44 55 66 77",
       "00000000000000",
       true,
       {0x2C, 0x44, 0x44, 0x4B, 0xA9, 0, 0},
       0,
       0},
      {"empty: number 63",
       "CEFlashID63=45 3C 98 B3 76 72 08\n",
       "",
       nullptr,
       true,
       {0x45, 0x3C, 0x98, 0xB3, 0x76, 0x72, 0x08},
       0,
       0},
      {"group firmware",
       ec + "Firmware=SBRM07.0\n",
       "ec d7 94 7a 54 43 01",
       nullptr,
       true,
       {0xEC, 0xD7, 0x94, 0x7A, 0x54, 0x43, 0x01},
       0,
       1},
      {"group firmware in lower case",
       ec + "Firmware=sbrm07.0\n",
       "ec d7 94 7a 54 43 01",
       nullptr,
       true,
       {0xEC, 0xD7, 0x94, 0x7A, 0x54, 0x43, 0x01},
       0,
       1},
      {"group, other firmware",
       ec,
       "ec d7 94 7a 54 43 01",
       nullptr,
       false,
       {0xEC, 0xD7, 0x94, 0x7A, 0x54, 0x43, 0x01},
       0,
       0},
      {"group by configured ID",
       "FlashID=2C D3 1C 32 C6 00 00\n",
       "  2c d3 1c 32 c6 00 00 ",
       nullptr,
       false,
       {0x2C, 0xD3, 0x1C, 0x32, 0xC6, 0, 0},
       0,
       0},
      {"outside the group",
       "Firmware=SBF10100\n",
       "98 3c 98 b3 76 72 08",
       nullptr,
       true,
       {0x98, 0x3C, 0x98, 0xB3, 0x76, 0x72, 0x08},
       0,
       0},
  };
  for (const Case& c : cases) {
    MaskGuard guard;
    IdentityStation station(c.keys);
    ASSERT_TRUE(station.ok()) << station.error();
    station.Ini(".\\paramFDB.ini", "Flash Info", "Flh_ID", c.flhId);
    if (c.mask != nullptr) {
      std::string mask = c.mask;
      SetMainPageFlashIdMaskProvider([mask] { return mask; });
    }
    auto worker = StartedWorker();
    worker->m_bICFWIsSBRM07 = 1;
    EXPECT_EQ(worker->CheckFlashID(), c.result) << c.name << " " << worker->m_strErrorMsg;
    EXPECT_EQ(Recorded(*worker), c.id) << c.name;
    EXPECT_EQ(worker->m_bFlashIDAdjusted, c.adjusted) << c.name;
    EXPECT_EQ(worker->m_bICFWIsSBRM07, c.sbrm) << c.name;
  }
}

TEST(FlashIdCheck, CommandsSentUntilTheMatch) {
  struct Case {
    const char* flhId;
    int flashIdCommands;
  };
  const Case cases[] = {{"98 3c 98 b3 76 72 08", 1}, {"", 64}};
  for (const Case& c : cases) {
    IdentityStation station("");
    ASSERT_TRUE(station.ok()) << station.error();
    station.Ini(".\\paramFDB.ini", "Flash Info", "Flh_ID", c.flhId);
    auto worker = StartedWorker();
    station.m_sim.StartTrace();
    EXPECT_TRUE(worker->CheckFlashID()) << worker->m_strErrorMsg;
    std::vector<std::string> trace = station.m_sim.TraceLines();
    EXPECT_EQ(Count(trace, " A0 8A "), c.flashIdCommands) << c.flhId;  // access keys
    EXPECT_EQ(Count(trace, " 14 01 00 00 "), c.flashIdCommands);
    // Then the firmware name (IDENTIFY on the U2A route), last.
    ASSERT_FALSE(trace.empty());
    EXPECT_NE(trace.back().find(" EC "), std::string::npos) << trace.back();
    EXPECT_EQ(Count(trace, " EC "), 1);
  }
}

TEST(FlashIdCheck, FailuresKeepTheCodesOfTheirSteps) {
  struct Case {
    const char* keys;
    const char* code;
    const char* message;
  };
  const Case cases[] = {
      {"FailCommand=21:14\n", "I_x09", "Issue GetFlashID Command Failed."},
      {"FailCommand=EC\n", "I_x06", "Issue Identify Command Fail."},
      {"FailCommand=8A\n", "I_x01", "Issue Set AP key command Fail."},
  };
  for (const Case& c : cases) {
    IdentityStation station(c.keys);
    ASSERT_TRUE(station.ok()) << station.error();
    station.Ini(".\\paramFDB.ini", "Flash Info", "Flh_ID", "98 3c 98 b3 76 72 08");
    auto worker = StartedWorker();
    EXPECT_FALSE(worker->CheckFlashID()) << c.keys;
    EXPECT_EQ(worker->m_strErrorCode, c.code);
    EXPECT_EQ(worker->m_strErrorMsg, c.message);
    EXPECT_FALSE(station.ReportHas("[ Fail ]"));  // the callers write the block
  }
}

}  // namespace
