// The info-block dump of the report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/drive/identity_fixture.h"

namespace {

using drivetest::IdentityStation;
using drivetest::StartedWorker;

class InfoBlockDump : public ::testing::Test {
 protected:
  InfoBlockDump() : station("") {}
  void SetUp() override {
    ASSERT_TRUE(station.ok()) << station.error();
    worker = StartedWorker();
  }
  // The dump of a record as the report receives it.
  std::string Dump(const std::vector<uint8_t>& record) {
    std::string before = station.Report();
    worker->WriteInfoBlockReport(record.data());
    return station.Report().substr(before.size());
  }
  IdentityStation station;
  std::unique_ptr<CSlotWorker> worker;
};

TEST_F(InfoBlockDump, AllZeroRecord) {
  std::string text = Dump(std::vector<uint8_t>(512, 0));
  EXPECT_EQ(text.rfind("   u8bKestroInfoMark : \r\n   ubReserved1 : 0\r\n", 0), 0u) << text;
  for (const char* line :
       {"\r\n   ubnWPPads: 0\r\n", "\r\n   ubSerialNumber : \r\n",
        "\r\n   ubPMICSel : 0,0,0,0,0,0,0,0,0,0,0,0,\r\n", "\r\n   ubMultiDMAMode[0]: 0\r\n",
        "\r\n   uwWPVerTable : 0,0,0,0,\r\n", "\r\n   MpInfo.Signature : \r\n",
        "\r\n   MpInfo.Result_Code : 0\r\n   MpInfo.Result_Code : 0\r\n",
        "\r\n\t MpInfo.RunInfo.FLH_WriteSequence : 0\r\n",
        "\r\n   MpInfo.RunInfo.CEBitMap : 0000\r\n", "\r\n   MpInfo.MinTemperature :0\r\n",
        "\r\n   ubAP_APVer1 : 00\r\n", "\r\n   ubAP_WO : \r\n",
        "\r\n   ubAP_APVer : MP:ZN7408 V0000 FW:00ST00\r\n",
        "\r\n   ubAP_CurrentDate : 2020/0/0 00:00\r\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  std::string words = "\r\n   uwIDW129_159 : ";
  for (int i = 0; i < 31; ++i) words += "0,";
  EXPECT_NE(text.find(words + "\r\n"), std::string::npos);
  const std::string last = "\r\n   ubAP_GoodMark : MP: none   QC: none   BurnIn: none\r\n";
  EXPECT_EQ(text.substr(text.size() - last.size()), last);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 207);
}

TEST_F(InfoBlockDump, FieldsAreDecoded) {
  std::vector<uint8_t> r(512, 0);
  std::memcpy(&r[0], "Ke\0tro", 6);
  std::memcpy(&r[18], "BADC", 4);
  r[100] = 0x78;  // ulSSDSize_LBA
  r[101] = 0x56;
  r[103] = 0x12;
  r[124] = 0xAB;  // ubPMICSel
  r[140] = 0x34;  // uwIDW129_159[0]
  r[141] = 0x12;
  r[410] = 0x01;  // MpInfo.BadBlk_Number (24 bits)
  r[412] = 0x02;
  r[413] = 0xF6;  // bits 1, 2 and 4-7
  r[416] = 0x00;
  r[419] = 0x18;  // bits 27-28 of the field at 416
  r[420] = 0x0F;  // CE map
  r[448] = 0x1A;
  r[475] = 200;  // shown decimal, and in the reserved list
  r[476] = 'W';
  r[478] = '%';
  const std::string expected[] = {
      "   u8bKestroInfoMark : Ketro\r\n",
      "   ubSerialNumber : ABCD\r\n",
      "   ulSSDSize_LBA : 12005678\r\n",
      "   ubPMICSel : ab,0,0,0,0,0,0,0,0,0,0,0,\r\n",
      "   uwIDW129_159 : 1234,0,",
      "   MpInfo.BadBlk_Number : 20001\r\n",
      "   MpInfo.RunInfo.MP_EraseCheckStatus : 0\r\n   MpInfo.RunInfo.AutoCap_DynamicCE_En : 1\r\n"
      "   MpInfo.RunInfo.TwoPassProgramType : 1\r\n   MpInfo.RunInfo.bReserved : f\r\n",
      "\t MpInfo.RunInfo.FLH_WriteSequence : 3\r\n   MpInfo.RunInfo.FLH_GenHeaderSetFeature : "
      "0\r\n",
      "   MpInfo.RunInfo.CEBitMap : 000f\r\n",
      "   MpInfo.MinTemperature :1a\r\n",
      "   ubAP_Reserved1 : 0,0,0,0,c8,57,0,25,\r\n",
      "   ubAP_ScanMaxBad : 200\r\n",
      "   ubAP_WO : W,%,\r\n",
  };
  struct Case {
    std::vector<uint8_t> bytes;  // from offset 501
    std::string version;
  };
  const Case cases[] = {
      {{'A', 'P', 'V', 0x01, 0x02}, "APV1.2"},
      {{'Z', 'N', 'T', 0x0A, 0x0B}, "ZNTA.B"},
      {{0x25, 0x01, 0x02, 0x0A, 0x03}, "MP:ZN7408L V0102_T10 FW:S1IA03"},
      {{0x4B, 0x11, 0x05, 0x00, 0x07}, "MP:QM6120 V1705 FW:S2HY07"},
      {{0x1E, 0x00, 0x00, 0x0C, 0x01}, "MP:ZN7408 V0000_T12 FW:00SC01"},
  };
  for (const Case& c : cases) {
    std::memcpy(&r[501], c.bytes.data(), 5);
    std::string text = Dump(r);
    EXPECT_NE(text.find("   ubAP_APVer : " + c.version + "\r\n"), std::string::npos) << c.version;
    for (const std::string& line : expected) {
      EXPECT_NE(text.find(line), std::string::npos) << line;
    }
  }
}

TEST_F(InfoBlockDump, DateAndMarks) {
  struct Case {
    uint8_t date[3];
    uint8_t marks;
    const char* dateLine;
    const char* marksText;
  };
  const Case cases[] = {
      {{0x38, 0x2F, 0x79},
       0xB5,
       "   ubAP_CurrentDate : 2018/3/15 09:30\r\n",
       "MP: OK   QC: none   BurnIn: OK   PC BurnIn: OK   NTFS: OKUpLoad: OK"},
      {{0xC6, 0xE1, 0x02},
       0x4A,
       "   ubAP_CurrentDate : 2026/12/1 23:00\r\n",
       "MP: none   QC: OK   BurnIn: none"},
      {{0x0F, 0x00, 0x00},
       0x07,
       "   ubAP_CurrentDate : 20115/0/0 00:00\r\n",
       "MP: OK   QC: OK   BurnIn: OK"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> r(512, 0);
    std::memcpy(&r[506], c.date, 3);
    r[511] = c.marks;
    std::string text = Dump(r);
    EXPECT_NE(text.find(c.dateLine), std::string::npos)
        << c.dateLine << text.substr(text.size() - 200);
    EXPECT_NE(text.find(std::string("   ubAP_GoodMark : ") + c.marksText + "\r\n"),
              std::string::npos)
        << c.marksText;
  }
}

}  // namespace
