// The MP image sent with DOWNLOAD MICROCODE: the pieces it is cut into, its refusals, and the
// simulated drive running the new firmware afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/format.h"
#include "tests/support/firmware_image_builder.h"
#include "tests/support/pipe_path.h"
#include "tests/support/sim_slot_fixture.h"

namespace {

using testsupport::BuildImage;
using testsupport::ImageSpec;

class DownloadMicrocode : public ::testing::Test, public testsupport::SimSlotStation {
 protected:
  DownloadMicrocode()
      : SimSlotStation(testsupport::SimDrives(1), 100, {"Rep/D_Reports", "Rep/Fail_Log"}) {}

 public:
  // Stores the image file (scrambled unless plain) and names it in param.ini.
  void UseImage(const std::vector<uint8_t>& image, bool plain = false) {
    std::vector<uint8_t> stored = plain ? image : testsupport::ScrambleWithChecksum(image);
    ASSERT_TRUE(testsupport::WriteBytes(m_dir.File("MP_TEST.bin"), stored));
    platform::WritePrivateProfileStringA("Device Info", "ISP_MPBINCode", ".\\MP_TEST.bin",
                                         ".\\param.ini");
    platform::WritePrivateProfileStringA("Device Info", "STR_Bin_En", plain ? "1" : "0",
                                         ".\\param.ini");
  }
  std::vector<std::string> DownloadLines() {
    std::vector<std::string> out;
    for (const std::string& line : m_sim.TraceLines()) {
      if (line.find(" A1 0A 06 03 ") != std::string::npos) out.push_back(line);
    }
    return out;
  }

 protected:
  std::string Firmware() {
    return m_sim.slot(1).Inspect([](sim::Controller* drive, auto&, auto*) {
      return drive ? drive->Config().firmware : std::string();
    });
  }
  uint32_t Updates() {
    return m_sim.slot(1).Inspect([](sim::Controller* drive, auto&, auto*) {
      return drive ? drive->MicrocodeUpdates() : 0u;
    });
  }
};

TEST_F(DownloadMicrocode, WholeImageInPiecesThenTheDriveRunsIt) {
  ASSERT_TRUE(m_sim.ok()) << m_sim.error();
  ImageSpec spec;
  spec.version = "20301";
  // 512 + 16,384 + 180,000 bytes: 3 full pieces and a last piece of 288 bytes in one sector.
  spec.normalCode = std::vector<uint8_t>(180000, 0x3C);
  auto image = BuildImage(spec);
  ASSERT_EQ(image.size(), 196896u);
  UseImage(image);
  CSlotWorker worker(1, 1, 1, ".\\Rep", nullptr, nullptr);
  worker.WriteReport("START");
  m_sim.StartTrace();
  ASSERT_TRUE(worker.IspMpBinByDownloadMicrocode()) << worker.m_strErrorMsg;
  // count, LBA low (count 15:8), LBA mid/high (offset in blocks)
  EXPECT_EQ(DownloadLines(),
            (std::vector<std::string>{
                "slot01 SCSI OUT 65536 A1 0A 06 03 80 00 00 00 A0 92 00 00 00 00 00 00",
                "slot01 SCSI OUT 65536 A1 0A 06 03 80 00 80 00 A0 92 00 00 00 00 00 00",
                "slot01 SCSI OUT 65536 A1 0A 06 03 80 00 00 01 A0 92 00 00 00 00 00 00",
                "slot01 SCSI OUT 512 A1 0A 06 03 01 00 80 01 A0 92 00 00 00 00 00 00",
            }));
  EXPECT_NE(Report().find("[ Success ] DownLoadMicroCode OK- Total take "), std::string::npos);
  EXPECT_EQ(Firmware(), "SBF20301");
  EXPECT_EQ(Updates(), 1u);
}

TEST_F(DownloadMicrocode, AnImageLargerThanTheWorkBuffersIsSentWhole) {
  ASSERT_TRUE(m_sim.ok()) << m_sim.error();
  ImageSpec spec;
  spec.version = "20302";
  spec.normalCode = std::vector<uint8_t>(2097152, 0x5A);
  auto image = BuildImage(spec);
  ASSERT_EQ(image.size(), 2114048u);  // 4,129 sectors: 32 pieces of 128 and one of 33
  UseImage(image);
  CSlotWorker worker(1, 1, 1, ".\\Rep", nullptr, nullptr);
  m_sim.StartTrace();
  ASSERT_TRUE(worker.IspMpBinByDownloadMicrocode()) << worker.m_strErrorMsg;
  std::vector<std::string> expected;
  for (uint32_t offset = 0; offset <= 3968; offset += 128) {
    expected.push_back(
        Format("slot01 SCSI OUT 65536 A1 0A 06 03 80 00 %02X %02X A0 92 00 00 00 00 "
               "00 00",
               offset & 0xFF, offset >> 8));
  }
  expected.push_back("slot01 SCSI OUT 16896 A1 0A 06 03 21 00 00 10 A0 92 00 00 00 00 00 00");
  EXPECT_EQ(DownloadLines(), expected);
  EXPECT_EQ(Firmware(), "SBF20302");
  EXPECT_EQ(Updates(), 1u);
}

TEST_F(DownloadMicrocode, ASmallImageIsOnePieceOfWholeSectors) {
  ASSERT_TRUE(m_sim.ok()) << m_sim.error();
  ImageSpec spec;
  spec.pramCode = false;
  spec.normalCode = std::vector<uint8_t>(488, 0x77);
  auto image = BuildImage(spec);
  ASSERT_EQ(image.size(), 1000u);
  UseImage(image);
  CSlotWorker worker(1, 1, 1, ".\\Rep", nullptr, nullptr);
  m_sim.StartTrace();
  ASSERT_TRUE(worker.IspMpBinByDownloadMicrocode()) << worker.m_strErrorMsg;
  EXPECT_EQ(DownloadLines(), (std::vector<std::string>{
                                 "slot01 SCSI OUT 1024 A1 0A 06 03 02 00 00 00 A0 92 00 00 00 00 "
                                 "00 00"}));
  EXPECT_EQ(Updates(), 1u);
}

TEST_F(DownloadMicrocode, RefusalsCarryTheirCodes) {
  ASSERT_TRUE(m_sim.ok()) << m_sim.error();
  struct Case {
    const char* name;
    void (*prepare)(DownloadMicrocode*);
    std::string code;
    std::string message;
  };
  const Case cases[] = {
      {"no file",
       [](DownloadMicrocode*) {
         platform::WritePrivateProfileStringA("Device Info", "ISP_MPBINCode", ".\\missing.bin",
                                              ".\\param.ini");
       },
       "S_F01", "Create MP BIN File handle Failed: INVALID_HANDLE_VALUE."},
      {"empty file", [](DownloadMicrocode* t) { t->UseImage({}, true); }, "S_F04",
       "Read MP BIN File fail: Byte=0."},
      {"broken scramble sum",
       [](DownloadMicrocode* t) {
         t->UseImage(testsupport::ScrambleWithChecksum(BuildImage(ImageSpec()), true), true);
         platform::WritePrivateProfileStringA("Device Info", "STR_Bin_En", "0", ".\\param.ini");
       },
       "S_F04", "MP Bin Code Fail!"},
      {"wrong IC type",
       [](DownloadMicrocode* t) {
         ImageSpec spec;
         spec.icType = 0x0C28;
         t->UseImage(BuildImage(spec));
       },
       "S_F06", "BINHeaderCheck: IC Type on Header NOT correct -(3112) !!!"},
      {"normal code sum",
       [](DownloadMicrocode* t) {
         ImageSpec spec;
         spec.breakNormalSum = true;
         t->UseImage(BuildImage(spec));
       },
       "S_F06", ""},
  };
  for (const Case& c : cases) {
    c.prepare(this);
    CSlotWorker worker(1, 1, 1, ".\\Rep", nullptr, nullptr);
    EXPECT_FALSE(worker.IspMpBinByDownloadMicrocode()) << c.name;
    EXPECT_EQ(worker.m_strErrorCode, c.code) << c.name;
    if (!c.message.empty()) {
      EXPECT_EQ(worker.m_strErrorMsg, c.message) << c.name;
    }
  }
  EXPECT_EQ(Updates(), 0u);
  EXPECT_EQ(Firmware(), "SBF10100");
}

TEST_F(DownloadMicrocode, FileFailuresReportTheCommandObjectsLastError) {
  ASSERT_TRUE(m_sim.ok()) << m_sim.error();
  // A pipe is no regular file: it is refused at its open, with its own error.
  testsupport::PipePath pipe;
  for (const std::string& file : {std::string(".\\missing.bin"), pipe.path()}) {
    platform::WritePrivateProfileStringA("Device Info", "ISP_MPBINCode", file.c_str(),
                                         ".\\param.ini");
    CSlotWorker worker(1, 1, 1, ".\\Rep", nullptr, nullptr);
    worker.WriteReport("START");
    EXPECT_FALSE(worker.IspMpBinByDownloadMicrocode()) << file;
    EXPECT_EQ(worker.m_strErrorCode, "S_F01") << file;
    EXPECT_EQ(worker.m_strErrorMsg, "Create MP BIN File handle Failed: INVALID_HANDLE_VALUE.")
        << file;
    // The block's system error is the last command's (none was sent), not the file's.
    EXPECT_NE(Report().find("             OS LastError : [ 0 ] \r\n"), std::string::npos)
        << Report();
  }
}

TEST_F(DownloadMicrocode, ARefusedPieceStopsTheDownload) {
  ASSERT_TRUE(m_sim.ok()) << m_sim.error();
  ImageSpec spec;
  spec.normalCode = std::vector<uint8_t>(70000, 0x11);
  UseImage(BuildImage(spec));
  sim::FaultConfig faults;
  sim::CommandFault downloadFails;
  downloadFails.command = 0x92;
  faults.commands.push_back(downloadFails);
  m_sim.slot(1).SetFaults(faults);
  CSlotWorker worker(1, 1, 1, ".\\Rep", nullptr, nullptr);
  worker.WriteReport("START");
  EXPECT_FALSE(worker.IspMpBinByDownloadMicrocode());
  EXPECT_EQ(worker.m_strErrorCode, "I_F42");
  EXPECT_EQ(worker.m_strErrorMsg, "DownLoadMicroCode Failed, loop-0 !!");
  EXPECT_NE(Report().find("Error Code : "), std::string::npos);
}

}  // namespace
