// The download into program RAM against the simulated drive: the drive checks what arrives (a
// seed first, pieces that cover each section exactly, the I-code after the jump), so a wrong
// split or a missing piece fails here.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "device/sata_cmd.h"
#include "drive/path_globals.h"
#include "firmware/bin_image.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "tests/support/bring_up_station.h"
#include "tests/support/firmware_image_builder.h"
#include "tests/support/pipe_path.h"

namespace {

using testsupport::BringUpStation;
using testsupport::ImageSpec;

std::vector<uint8_t> Bytes(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 13);
  return v;
}

// Section 0 of 131,584 bytes (pieces of 128, 128 and 1 sectors), section 1 of exactly 131,072
// (two pieces, no last one), an I-code section of 66,048 bytes.
ImageSpec ThreeSectionSpec() {
  ImageSpec spec;
  spec.sections = {Bytes(131584, 1), Bytes(131072, 2), {}, {}, {}, {}, Bytes(66048, 3)};
  return spec;
}

class IspPram : public ::testing::Test {
 protected:
  IspPram() : IspPram(std::string()) {}
  explicit IspPram(const std::string& keys) : m_station("FirmwareState=BOOT\n" + keys) {}

  void SetUp() override {
    ASSERT_TRUE(m_station.ok()) << m_station.error();
    m_station.m_dir.Write("FW/.keep", "");
    m_station.Ini(".\\param.ini", "Device Info", "ISP_MPBINCode", ".\\FW\\MP.bin");
    m_station.Ini(".\\param.ini", "Device Info", "ISP_RDTBINCode", ".\\FW\\RDT.bin");
  }
  void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(testsupport::WriteBytes(m_station.m_dir.path() + "/FW/" + name, bytes));
  }
  // The stored form of the station's default: scrambled with its checksum, framed.
  static std::vector<uint8_t> Stored(const std::vector<uint8_t>& content) {
    return testsupport::Frame(testsupport::ScrambleWithChecksum(content));
  }

  BringUpStation m_station;
};

TEST_F(IspPram, LoadsSectionsInPiecesAndRunsTheLoadedCode) {
  WriteFile("MP.bin", Stored(testsupport::BuildImage(ThreeSectionSpec())));
  auto worker = testsupport::StartedRunWorker();
  m_station.StartTrace();
  ASSERT_TRUE(worker->IspToPram(false)) << worker->m_strErrorCode << " " << worker->m_strErrorMsg;

  EXPECT_EQ(m_station.VendorWriteCounts(0x80), std::vector<int>({32}));
  EXPECT_EQ(m_station.VendorWriteCounts(0x40), std::vector<int>({128, 128, 1, 128, 128}));
  EXPECT_EQ(m_station.VendorWriteCounts(0xBD), std::vector<int>({128, 1}));
  EXPECT_EQ(m_station.VendorWriteCounts(0xBE), std::vector<int>({128, 1}));
  EXPECT_EQ(m_station.OnDrive([](sim::Controller& d) { return d.State(); }),
            sim::FirmwareState::kMCode);
  EXPECT_TRUE(m_station.ReportHas("   .\\FW\\MP.bin \r\n"));
  EXPECT_TRUE(m_station.ReportHas("   Load Code done. \r\n"));
  EXPECT_TRUE(m_station.ReportHas("[ Success ] ISP Program PRAM OK- Total take "));
  EXPECT_EQ(worker->m_dwPramCodeSize, 16384u + 131584u + 131072u + 66048u);
}

// A negative delay is no delay: read unsigned it would hold the slot for 49 days.
TEST_F(IspPram, NegativeJumpDelayWaitsNothing) {
  WriteFile("MP.bin", Stored(testsupport::BuildImage(ThreeSectionSpec())));
  m_station.Ini(".\\param.ini", "Options", "LoadBCodeDelayTime", "-1");
  auto worker = testsupport::StartedRunWorker();
  int64_t started = platform::ProgramClock();
  ASSERT_TRUE(worker->IspToPram(false)) << worker->m_strErrorMsg;
  EXPECT_LT(platform::ProgramClock() - started, int64_t{24} * 3600 * 1000);
}

TEST_F(IspPram, PlainFileWithStrBinEnAndOnlySectionZero) {
  m_station.Ini(".\\param.ini", "Device Info", "STR_Bin_En", "1");
  ImageSpec spec;
  spec.sections = {Bytes(65536, 9)};
  WriteFile("MP.bin", testsupport::BuildImage(spec));
  auto worker = testsupport::StartedRunWorker();
  m_station.StartTrace();
  ASSERT_TRUE(worker->IspToPram(false)) << worker->m_strErrorMsg;
  EXPECT_EQ(m_station.VendorWriteCounts(0x40), std::vector<int>({128}));
  EXPECT_TRUE(m_station.VendorWriteCounts(0xBD).empty());
}

TEST_F(IspPram, RdtImageFromAPackageBySecondTypeAboveTheCeLimit) {
  ImageSpec mp;
  mp.sections = {Bytes(512, 4)};
  ImageSpec rdt = mp;
  rdt.rdt = true;
  std::vector<uint8_t> package = testsupport::BuildPackage(
      {{"MP01", testsupport::BuildImage(mp)}, {"RD08", testsupport::BuildImage(rdt)}});
  WriteFile("RDT.bin", Stored(package));
  m_station.Ini(".\\paramFDB.ini", "Flash Info", "Flh_RDTBinType", "MP01  ");
  m_station.Ini(".\\paramFDB.ini", "Flash Info", "Flash2ndBinCELimit", "4");
  m_station.Ini(".\\paramFDB.ini", "Flash Info", "Flash2ndRDTBinType", "RD08");
  auto worker = testsupport::StartedRunWorker();
  worker->m_nCECount = 8;
  EXPECT_TRUE(worker->IspToPram(true)) << worker->m_strErrorMsg;

  // At or below the limit the first type (an MP image, without the RDT mark) is refused.
  auto second = testsupport::StartedRunWorker();
  second->m_nCECount = 4;
  EXPECT_FALSE(second->IspToPram(true));
  EXPECT_EQ(second->m_strErrorCode, "S_C06");
  EXPECT_EQ(second->m_strErrorMsg, "BINHeaderCheck: NOT RDT FW.(Byte-97~99) !!!");
}

struct Refusal {
  const char* name;
  std::vector<uint8_t> (*file)();
  const char* code;
  const char* message;  // prefix
};

std::vector<uint8_t> Store(const std::vector<uint8_t>& c) {
  return testsupport::Frame(testsupport::ScrambleWithChecksum(c));
}
ImageSpec Small() {
  ImageSpec spec;
  spec.sections = {Bytes(1024, 5)};
  return spec;
}
void PutBe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

const Refusal kRefusals[] = {
    {"wrong IC type",
     [] {
       ImageSpec s = Small();
       s.icType = 0x0C28;
       return Store(testsupport::BuildImage(s));
     },
     "S_C06", "BINHeaderCheck: IC Type on Header NOT correct -(3112) !!!"},
    {"wrong program-RAM sum",
     [] {
       ImageSpec s = Small();
       s.breakPramSum = true;
       return Store(testsupport::BuildImage(s));
     },
     "S_C06", "BINHeaderCheck: PRAM Code CHKSUM NOT matched ("},
    {"wrong size",
     [] {
       ImageSpec s = Small();
       s.sizeSkew = 1;
       return Store(testsupport::BuildImage(s));
     },
     "S_C06", "Check File Size NOT matched: "},
    {"wrong dash version",
     [] {
       ImageSpec s = Small();
       s.dash = "QM";
       return Store(testsupport::BuildImage(s));
     },
     "S_C06", "BINHeaderCheck: IC dash ver. on Header NOT SB -(QM) !!!"},
    {"no end mark",
     [] {
       ImageSpec s = Small();
       s.endMark = false;
       return Store(testsupport::BuildImage(s));
     },
     "S_C06", "BINHeaderCheck: Invalid Header(Don't have 55AA) !!!"},
    {"wrong decimal checksum",
     [] {
       return testsupport::Frame(
           testsupport::ScrambleWithChecksum(testsupport::BuildImage(Small()), true));
     },
     "S_C04", "MP Bin Code Fail"},
    {"package entry past the end",
     [] {
       std::vector<uint8_t> p = testsupport::BuildPackage({{"", testsupport::BuildImage(Small())}});
       PutBe32(&p[48 + 12], 0x7FFFFFF0u);  // stored offset
       return Store(p);
     },
     "S_C04", "Read MP BIN File Error!!!"},
    {"package directory past the end",
     [] {
       std::vector<uint8_t> p = testsupport::BuildPackage({{"", testsupport::BuildImage(Small())}});
       PutBe32(&p[4], 0x04000000u);  // flash-ID entries far beyond the content
       return Store(p);
     },
     "S_C04", "Read MP BIN File Error!!!"},
    {"package without the wanted type",
     [] {
       return Store(testsupport::BuildPackage({{"XX", testsupport::BuildImage(Small())}}));
     },
     "S_C06", "Check File Size NOT matched: "},
    {"section table past the program-RAM code",
     [] {
       std::vector<uint8_t> image = testsupport::BuildImage(Small());
       image[512 + 4 + 2] = 0x10;  // section 0 length + 1 MiB
       uint32_t p = firmware::ReadBinHeader(image.data()).pramCodeSize;
       uint32_t sum = firmware::BinByteSum16(image.data() + 512, p);
       image[11] = static_cast<uint8_t>(sum >> 8);
       image[12] = static_cast<uint8_t>(sum);
       return Store(image);
     },
     "S_C04", "Read MP BIN File Error!!!"},
    {"section length not a multiple of 512",
     [] {
       ImageSpec s;
       s.sections = {Bytes(1000, 6)};
       return Store(testsupport::BuildImage(s));
     },
     "M_Cxx", "Byte_Length must multiple of 512 bytes._Section_0 !!!"},
    {"empty file", [] { return std::vector<uint8_t>(); }, "S_C04", "MP Bin Code Fail"},
};

TEST_F(IspPram, RefusesBrokenImagesWithTheirCodes) {
  for (const Refusal& r : kRefusals) {
    SCOPED_TRACE(r.name);
    WriteFile("MP.bin", r.file());
    auto worker = testsupport::StartedRunWorker();
    m_station.StartTrace();
    size_t seeds = m_station.VendorWriteCounts(0x80).size();
    EXPECT_FALSE(worker->IspToPram(false));
    EXPECT_EQ(worker->m_strErrorCode, r.code);
    EXPECT_EQ(worker->m_strErrorMsg.rfind(r.message, 0), 0u) << worker->m_strErrorMsg;
    if (std::string(r.code) != "M_Cxx") {
      EXPECT_EQ(m_station.VendorWriteCounts(0x80).size(), seeds) << "nothing is sent";
    }
  }
}

TEST_F(IspPram, MissingFileTriesBothPathsTwice) {
  m_station.Ini(".\\param.ini", "Device Info", "ISP_MPBINCode", ".\\FW\\Missing.bin");
  auto worker = testsupport::StartedRunWorker();
  // The last command's system error, which the failure block is to print.
  BYTE block[16] = {};
  uint32_t commandError = 2;
  worker->m_pSataCmd->GetLastBlock(block, &commandError);
  ASSERT_NE(commandError, 2u);
  EXPECT_FALSE(worker->IspToPram(false));
  EXPECT_EQ(worker->m_strErrorCode, "S_C01");
  EXPECT_EQ(worker->m_strErrorMsg,
            "Create MP BIN File handle Failed: INVALID_HANDLE_VALUE. ErrorCode : 2 \r\n     "
            ".\\FW\\Missing.bin\r\n     " +
                g_CurrentFolder + "Missing.bin");
  EXPECT_EQ(m_station.ReportCount("ISPPRAM, retry Create BIN File handle!!"), 2u);
  // The message names the file's system error; the failure block the last command's.
  EXPECT_TRUE(m_station.ReportHas(
      platform::Format("             OS LastError : [ %d ] \r\n", static_cast<int>(commandError))));
}

TEST_F(IspPram, APipeInPlaceOfTheImageIsAnOpenFailure) {
  // Only a regular file opens: a pipe is refused at once, without a read.
  testsupport::PipePath pipe;
  m_station.Ini(".\\param.ini", "Device Info", "ISP_MPBINCode", pipe.path());
  auto worker = testsupport::StartedRunWorker();
  EXPECT_FALSE(worker->IspToPram(false));
  EXPECT_EQ(worker->m_strErrorCode, "S_C01");
  EXPECT_EQ(worker->m_strErrorMsg.rfind("Create MP BIN File handle Failed: INVALID_HANDLE_VALUE. "
                                        "ErrorCode : 5 ",
                                        0),
            0u)
      << worker->m_strErrorMsg;
}

class IspPramCrcFault : public IspPram {
 protected:
  IspPramCrcFault() : IspPram("PramCrcFail=1\n") {}
};

TEST_F(IspPramCrcFault, CrcReplyOtherThanGoodFailsWithSectionAndValue) {
  WriteFile("MP.bin", Stored(testsupport::BuildImage(ThreeSectionSpec())));
  auto worker = testsupport::StartedRunWorker();
  EXPECT_FALSE(worker->IspToPram(false));
  EXPECT_EQ(worker->m_strErrorCode, "I_C0Ba");
  EXPECT_EQ(worker->m_strErrorMsg, "CRC for Section_1 failed (0x55aa55ab) !!");
  EXPECT_TRUE(m_station.ReportHas("[ Fail ]  Error Message : CRC for Section_1 failed"));
  EXPECT_EQ(m_station.OnDrive([](sim::Controller& d) { return d.State(); }),
            sim::FirmwareState::kBoot);
}

TEST_F(IspPram, SettingsVariantChoosesTheImageByFlashIdAndIgnoresSums) {
  ImageSpec spec = Small();
  spec.breakPramSum = true;
  uint8_t id[7] = {0x98, 0x3C, 0x98, 0xB3, 0x76, 0x72, 0x08};  // the simulated drive's
  testsupport::PackageFlashId record{"TL01", {}};
  std::memcpy(record.flashId, id, 7);
  WriteFile("Page.bin",
            Stored(testsupport::BuildPackage({{"MP00", testsupport::BuildImage(Small())},
                                              {"TL01", testsupport::BuildImage(spec)}},
                                             {record})));
  auto worker = testsupport::StartedRunWorker();
  m_station.StartTrace();
  ASSERT_TRUE(worker->IspMpBinToPram(".\\FW\\Page.bin", true)) << worker->m_strErrorMsg;
  EXPECT_FALSE(m_station.ReportHas("Load Code done."));
  EXPECT_FALSE(m_station.ReportHas("ISP Program PRAM OK"));
  EXPECT_EQ(m_station.OnDrive([](sim::Controller& d) { return d.State(); }),
            sim::FirmwareState::kMCode);
}

}  // namespace
