// Programming the normal code into flash and checking it, against the simulated drive: the drive
// keeps what arrives piece by piece, programs it, reads it back and starts it after the jump,
// so a wrong split, a lost tail or a missing high byte fails here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drive/path_globals.h"
#include "tests/support/bring_up_station.h"
#include "tests/support/demo_images.h"
#include "tests/support/firmware_image_builder.h"
#include "tests/support/vendor_trace.h"

namespace {

using testsupport::BringUpStation;
using testsupport::ImageSpec;
using testsupport::TracedCommand;

constexpr uint8_t kWrite = 0x31;
constexpr uint8_t kRead = 0x21;
constexpr uint8_t kKeyCommand = 0x8A;  // the simulated drives' access-key command

std::vector<uint8_t> Bytes(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 31 + (i >> 9));
  return v;
}

ImageSpec Spec(size_t normalBytes, uint8_t seed = 1, const char* revision = "SBF77001") {
  ImageSpec spec;
  spec.sections = {Bytes(4096, seed)};
  spec.normalCode = Bytes(normalBytes, seed);
  spec.revision = revision;
  return spec;
}

std::vector<uint8_t> Stored(const std::vector<uint8_t>& content, bool breakSum = false) {
  return testsupport::Frame(testsupport::ScrambleWithChecksum(content, breakSum));
}

struct Piece {
  int sectors, mid, high;
  bool operator==(const Piece&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Piece& p) {
  return o << "(" << p.sectors << "," << p.mid << "," << p.high << ")";
}
std::vector<Piece> Pieces(const std::vector<TracedCommand>& commands) {
  std::vector<Piece> out;
  for (const TracedCommand& c : commands) out.push_back({c.count, c.mid, c.high});
  return out;
}

class IspFlash : public ::testing::Test {
 protected:
  IspFlash() : IspFlash(std::string()) {}
  explicit IspFlash(const std::string& keys) : m_station("FirmwareState=MPCODE\n" + keys) {}

  void SetUp() override {
    ASSERT_TRUE(m_station.ok()) << m_station.error();
    m_station.m_dir.Write("FW/.keep", "");
    m_station.Ini(".\\param.ini", "Device Info", "ISP_MPBINCode", ".\\FW\\MP.bin");
    m_station.Ini(".\\param.ini", "Device Info", "ISP_RDTBINCode", ".\\FW\\RDT.bin");
  }
  void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(testsupport::WriteBytes(m_station.m_dir.path() + "/FW/" + name, bytes));
  }
  std::vector<TracedCommand> Traced() {
    return testsupport::TracedCommands(m_station.m_sim.TraceLines());
  }
  sim::FirmwareState DriveState() {
    return m_station.OnDrive([](sim::Controller& d) { return d.State(); });
  }
  std::string LastReportLine() {
    std::string r = m_station.Report();
    size_t end = r.rfind("\r\n");
    size_t start = r.rfind("\r\n", end - 1);
    return r.substr(start + 2, end - start - 2);
  }

  BringUpStation m_station;
};

struct SplitCase {
  size_t normalBytes;
  std::vector<Piece> pieces;
};

TEST_F(IspFlash, SendsSeedAndPiecesProgramsOnceReadsBackAndRunsTheNewCode) {
  const SplitCase cases[] = {
      {81920, {{128, 0, 1}}},
      {148992, {{128, 0, 1}, {128, 1, 1}, {3, 2, 1}}},
      // The last partial sector goes padded with zeros.
      {149092, {{128, 0, 1}, {128, 1, 1}, {4, 2, 1}}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.normalBytes);
    ImageSpec spec = Spec(c.normalBytes);
    WriteFile("MP.bin", Stored(testsupport::BuildImage(spec)));
    m_station.OnDrive([](sim::Controller& d) {
      d.SetState(sim::FirmwareState::kMCode);
      return 0;
    });
    auto worker = testsupport::StartedRunWorker();
    m_station.m_sim.StartTrace();
    size_t before = m_station.m_sim.TraceLines().size();
    ASSERT_TRUE(worker->IspToFlash(false, false, "")) << worker->m_strErrorMsg;
    std::vector<TracedCommand> all = Traced();
    all.erase(all.begin(), all.begin() + static_cast<long>(before));

    EXPECT_EQ(Pieces(testsupport::VendorCommands(all, kWrite, 0x80)),
              (std::vector<Piece>{{32, 0, 0}}));
    EXPECT_EQ(Pieces(testsupport::VendorCommands(all, kWrite, 0x82)), c.pieces);
    EXPECT_EQ(testsupport::VendorCommands(all, kWrite, 0x41).size(), 1u);
    std::vector<Piece> reads = Pieces(testsupport::VendorCommands(all, kRead, 0x31));
    std::vector<Piece> expectedReads = {{8, 0, 0}};
    expectedReads.insert(expectedReads.end(), c.pieces.begin(), c.pieces.end());
    EXPECT_EQ(reads, expectedReads);
    for (size_t i = 1; i < all.size(); ++i) {
      if (all[i].command == kWrite && all[i].features == 0x82) {
        EXPECT_EQ(all[i - 1].command, kKeyCommand) << "piece " << i << " after an access key";
      }
    }
    // What flash holds: the normal code, then zeros to a whole sector.
    std::vector<uint8_t> code = m_station.OnDrive([](sim::Controller& d) { return d.FlashCode(); });
    std::vector<uint8_t> expected = testsupport::BuildImage(spec);
    expected.erase(expected.begin(), expected.end() - static_cast<long>(c.normalBytes));
    expected.resize((c.normalBytes + 511) / 512 * 512, 0);
    EXPECT_EQ(code, expected);

    EXPECT_EQ(DriveState(), sim::FirmwareState::kFlashFirmware);
    EXPECT_EQ(worker->m_strFwName, "SBF77001");
    EXPECT_EQ(LastReportLine().rfind("[ Success ] ISP Normal Firmware OK- Total take ", 0), 0u)
        << LastReportLine();
  }
}

TEST_F(IspFlash, ShortRunSkipsTheRunningCodeCheck) {
  WriteFile("MP.bin", Stored(testsupport::BuildImage(Spec(81920))));
  auto worker = testsupport::StartedRunWorker();
  m_station.m_sim.StartTrace();
  ASSERT_TRUE(worker->IspToFlash(false, true, "")) << worker->m_strErrorMsg;
  std::vector<TracedCommand> all = Traced();
  size_t jump = all.size();
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].command == kWrite && all[i].features == 0x0F) jump = i;
  }
  ASSERT_LT(jump, all.size());
  for (size_t i = jump; i < all.size(); ++i) EXPECT_NE(all[i].command, 0xEC) << "no identify";
  std::string r = m_station.Report();
  size_t shortLine = r.find("   Short, skip check running code!! \r\n");
  ASSERT_NE(shortLine, std::string::npos);
  EXPECT_EQ(r.find("[ Success ] ISP Normal Firmware OK- Total take "),
            shortLine + std::string("   Short, skip check running code!! \r\n").size());
}

TEST_F(IspFlash, RdtImageIsMarkedAndRunsAsRdtFirmware) {
  ImageSpec spec = Spec(20480, 3, "RDT55001");
  spec.rdt = true;
  WriteFile("RDT.bin", Stored(testsupport::BuildImage(spec)));
  auto worker = testsupport::StartedRunWorker();
  ASSERT_TRUE(worker->IspToFlash(true, false, "")) << worker->m_strErrorMsg;
  EXPECT_EQ(DriveState(), sim::FirmwareState::kRdtFirmware);
  EXPECT_TRUE(m_station.ReportHas("[ Success ] ISP RDT Firmware OK- Total take "));

  // The MP image is refused as RDT firmware before anything is sent.
  WriteFile("RDT.bin", Stored(testsupport::BuildImage(Spec(20480))));
  auto second = testsupport::StartedRunWorker();
  EXPECT_FALSE(second->IspToFlash(true, false, ""));
  EXPECT_EQ(second->m_strErrorCode, "S_F06");
}

struct FileFailure {
  const char* name;
  std::vector<uint8_t> (*file)();
  const char* code;
  const char* message;  // prefix
};

const FileFailure kFileFailures[] = {
    {"normal code of 8,192 bytes, shorter than the seed",
     [] { return Stored(testsupport::BuildImage(Spec(8192))); }, "S_F06",
     "Normal code shorter than the seed (8192 bytes) !!!"},
    {"wrong decimal checksum", [] { return Stored(testsupport::BuildImage(Spec(20480)), true); },
     "S_F04", "MP Bin Code Fail"},
    {"wrong normal-code sum",
     [] {
       ImageSpec s = Spec(20480);
       s.breakNormalSum = true;
       return Stored(testsupport::BuildImage(s));
     },
     "S_F06", "BINHeaderCheck: "},
    {"package image past the download buffer",
     [] {
       ImageSpec s = Spec(2 * 1024 * 1024);
       return Stored(testsupport::BuildPackage({{"", testsupport::BuildImage(s)}}));
     },
     "S_F06", "Image too large for the download buffer !!!"},
};

TEST_F(IspFlash, FileAndImageFailuresSendNothing) {
  for (const FileFailure& f : kFileFailures) {
    SCOPED_TRACE(f.name);
    WriteFile("MP.bin", f.file());
    auto worker = testsupport::StartedRunWorker();
    m_station.m_sim.StartTrace();
    size_t before = Traced().size();
    EXPECT_FALSE(worker->IspToFlash(false, false, ""));
    EXPECT_EQ(worker->m_strErrorCode, f.code);
    EXPECT_EQ(worker->m_strErrorMsg.rfind(f.message, 0), 0u) << worker->m_strErrorMsg;
    std::vector<TracedCommand> all = Traced();
    for (size_t i = before; i < all.size(); ++i) {
      EXPECT_TRUE(all[i].command != kWrite && all[i].command != kRead &&
                  all[i].command != kKeyCommand)
          << "nothing is sent to the drive";
    }
  }
}

TEST_F(IspFlash, MissingFileTriesBothNamesTwice) {
  m_station.Ini(".\\param.ini", "Device Info", "ISP_MPBINCode", ".\\FW\\Missing.bin  ");
  auto worker = testsupport::StartedRunWorker();
  EXPECT_FALSE(worker->IspToFlash(false, false, ""));
  EXPECT_EQ(worker->m_strErrorCode, "S_F01");
  EXPECT_EQ(worker->m_strErrorMsg,
            "Create MP BIN File handle Failed: INVALID_HANDLE_VALUE. ErrorCode : 2 \r\n     "
            ".\\FW\\Missing.bin\r\n     " +
                g_CurrentFolder + "Missing.bin");
  EXPECT_EQ(m_station.ReportCount("   ISPFlash, retry Create BIN File handle!! \r\n"), 2u);
  EXPECT_TRUE(m_station.ReportHas("   .\\FW\\Missing.bin \r\n"));
}

TEST_F(IspFlash, NameInAFolderThatIsMissingFallsBackToTheCurrentFolder) {
  ASSERT_TRUE(testsupport::WriteBytes(m_station.m_dir.File("Here.bin"),
                                      Stored(testsupport::BuildImage(Spec(20480)))));
  m_station.Ini(".\\param.ini", "Device Info", "ISP_MPBINCode", "Q:\\nowhere\\Here.bin");
  auto worker = testsupport::StartedRunWorker();
  EXPECT_TRUE(worker->IspToFlash(false, true, "")) << worker->m_strErrorMsg;
  EXPECT_FALSE(m_station.ReportHas("retry Create BIN File handle"));
}

TEST_F(IspFlash, SecondBinTypeOnlyAboveTheCeLimit) {
  ImageSpec wrongPlane = Spec(20480, 5);
  wrongPlane.breakNormalSum = true;  // refused: shows which entry was taken
  WriteFile("MP.bin",
            Stored(testsupport::BuildPackage({{"8312", testsupport::BuildImage(wrongPlane)},
                                              {"8311", testsupport::BuildImage(Spec(20480, 6))}})));
  m_station.Ini(".\\paramFDB.ini", "Flash Info", "Flh_MPBinType", "8312 ");
  m_station.Ini(".\\paramFDB.ini", "Flash Info", "Flash2ndBinCELimit", "4");
  m_station.Ini(".\\paramFDB.ini", "Flash Info", "Flash2ndMPBinType", "8311");
  auto atLimit = testsupport::StartedRunWorker();
  atLimit->m_nCECount = 4;
  EXPECT_FALSE(atLimit->IspToFlash(false, true, ""));
  EXPECT_EQ(atLimit->m_strErrorCode, "S_F06");
  EXPECT_TRUE(m_station.ReportHas("   New Bin Type = 8312 \r\n"));

  auto above = testsupport::StartedRunWorker();
  above->m_nCECount = 5;
  EXPECT_TRUE(above->IspToFlash(false, true, "")) << above->m_strErrorMsg;
  EXPECT_TRUE(m_station.ReportHas("   New Bin Type = 8311 \r\n"));
}

class IspFlashCorruptChunk : public IspFlash {
 protected:
  IspFlashCorruptChunk() : IspFlash("VerifyCorruptChunk=1\n") {}
};

TEST_F(IspFlashCorruptChunk, ChangedChunkFailsBeforeTheJump) {
  WriteFile("MP.bin", Stored(testsupport::BuildImage(Spec(148992))));
  auto worker = testsupport::StartedRunWorker();
  m_station.m_sim.StartTrace();
  EXPECT_FALSE(worker->IspToFlash(false, false, ""));
  EXPECT_EQ(worker->m_strErrorCode, "I_F29");
  EXPECT_EQ(worker->m_strErrorMsg, "Compare Flash Code_loop:1 Failed !");
  EXPECT_TRUE(testsupport::VendorCommands(Traced(), kWrite, 0x0F).empty()) << "no jump";
  EXPECT_EQ(DriveState(), sim::FirmwareState::kMCode);
}

class IspFlashEndless : public IspFlash {
 protected:
  IspFlashEndless() : IspFlash("ProgramEndless=1\n") {}
};

TEST_F(IspFlashEndless, ProgrammingThatNeverEndsTimesOut) {
  WriteFile("MP.bin", Stored(testsupport::BuildImage(Spec(20480))));
  auto worker = testsupport::StartedRunWorker();
  EXPECT_FALSE(worker->IspToFlash(false, false, ""));
  EXPECT_EQ(worker->m_strErrorCode, "I_F87");
  EXPECT_EQ(worker->m_strErrorMsg,
            "After issue ISPProgramFlash, polling Device status(80) TimeOut(30sec) !!");
  EXPECT_TRUE(m_station.ReportHas("[ Fail ]"));
}

class VerifyFlash : public IspFlash {};

TEST_F(VerifyFlash, ComparesWhatFlashHoldsWithoutProgramming) {
  WriteFile("MP.bin", Stored(testsupport::BuildImage(Spec(149092))));
  ASSERT_TRUE(testsupport::StartedRunWorker()->IspToFlash(false, false, ""));

  auto worker = testsupport::StartedRunWorker();
  m_station.m_sim.StartTrace();
  ASSERT_TRUE(worker->VerifyFlashCode()) << worker->m_strErrorMsg;
  EXPECT_TRUE(m_station.ReportHas("[ Success ] Verify Firmware code on Flash OK- Total take "));
  std::vector<TracedCommand> all = Traced();
  EXPECT_EQ(Pieces(testsupport::VendorCommands(all, kRead, 0x31)),
            (std::vector<Piece>{{32, 0, 0}, {128, 0, 1}, {128, 1, 1}, {4, 2, 1}}));
  for (uint8_t sub : {0x82, 0x41, 0x0F}) {
    EXPECT_TRUE(testsupport::VendorCommands(all, kWrite, sub).empty()) << int{sub};
  }

  // Another image's code differs from the first chunk on.
  WriteFile("MP.bin", Stored(testsupport::BuildImage(Spec(149092, 9))));
  auto other = testsupport::StartedRunWorker();
  EXPECT_FALSE(other->VerifyFlashCode());
  EXPECT_EQ(other->m_strErrorCode, "I_F29");
  EXPECT_EQ(other->m_strErrorMsg, "Compare Flash Code_loop:0 Failed !");
}

TEST_F(VerifyFlash, FileFailuresCarryTheShortForms) {
  m_station.Ini(".\\param.ini", "Device Info", "ISP_MPBINCode", ".\\FW\\Missing.bin");
  auto worker = testsupport::StartedRunWorker();
  EXPECT_FALSE(worker->VerifyFlashCode());
  EXPECT_EQ(worker->m_strErrorCode, "S_F01");
  EXPECT_EQ(worker->m_strErrorMsg, "Create MP BIN File handle Failed: INVALID_HANDLE_VALUE.");
  EXPECT_FALSE(m_station.ReportHas("retry Create BIN File handle"));

  m_station.Ini(".\\param.ini", "Device Info", "ISP_MPBINCode", ".\\FW\\MP.bin");
  WriteFile("MP.bin", Stored(testsupport::BuildImage(Spec(20480)), true));
  auto broken = testsupport::StartedRunWorker();
  EXPECT_FALSE(broken->VerifyFlashCode());
  EXPECT_EQ(broken->m_strErrorCode, "S_F04");
  EXPECT_EQ(broken->m_strErrorMsg, "MP Bin Code Fail!");
}

TEST_F(IspFlash, DemoImagesGoIntoFlashAndRunTheirRevisions) {
  WriteFile("MP.bin", testsupport::DemoMpBinFile());
  WriteFile("RDT.bin", testsupport::DemoRdtBinFile());
  for (bool rdt : {false, true}) {
    SCOPED_TRACE(rdt ? "RDT" : "MP");
    m_station.OnDrive([](sim::Controller& d) {
      d.SetState(sim::FirmwareState::kMCode);
      return 0;
    });
    auto worker = testsupport::StartedRunWorker();
    ASSERT_TRUE(worker->IspToFlash(rdt, false, "")) << worker->m_strErrorMsg;
    EXPECT_EQ(worker->m_strFwName, rdt ? "RDTR1001" : "SBFB1001");
    EXPECT_TRUE(worker->VerifyFlashCode() != rdt) << "the check compares with the MP image";
  }
}

}  // namespace
