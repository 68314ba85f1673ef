// Capacity bins of the CEs of a block-information record.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "drive/block_info_record.h"
#include "tests/support/bring_up_station.h"

namespace {

using testsupport::BringUpStation;

class BinStation : public BringUpStation {
 public:
  BinStation() : BringUpStation("CE=2\n") {
    Ini(".\\Configuration\\System\\RUZeriSetting.ini", "General Info", "BoardType", "Board");
    Ini(".\\Configuration\\System\\RUZeriSetting.ini", "General Info", "FlashNo", "F1");
    m_dir.Write("Configuration/Flash Map Cfg/Board.ini", "[F1]\nCE0=U1\nCE1=U2\n");
  }
  void Param(const std::string& key, const std::string& value) {
    Ini(".\\param.ini", "Options", key.c_str(), value);
  }
  void Fdb(const std::string& key, const std::string& value) {
    Ini(".\\paramFDB.ini", "Options", key.c_str(), value);
  }
};

// A worker of 2 dies of 2 planes and 4,096 blocks per CE over CEs 0 and 1.
std::unique_ptr<CSlotWorker> Worker(uint32_t planes = 2, uint32_t dies = 2,
                                    uint32_t blocks = 4096) {
  auto worker = testsupport::StartedRunWorker();
  worker->m_nCECount = 2;
  worker->m_nDiePerCE = dies;
  worker->m_nPlaneCount = planes;
  worker->m_nBlocksPerCE = blocks;
  worker->m_wCEMap = 0x3;
  return worker;
}

TEST(ResultBins, CapacityModeGivesTheFirstBinEachCeMeets) {
  struct Case {
    uint32_t worst1;
    std::vector<std::pair<int, int>> caps;  // SetBin<n>Cap
    const char* text;
    const char* offset = "0";  // MaxBBOffset
  };
  const Case cases[] = {
      {30, {{1, 480}, {3, 240}}, "CE:Bin number*CE0:Bin 1[U1]*CE1:Bin 3[U2]"},
      {60, {{1, 480}, {3, 240}}, "CE:Bin number*CE0:Bin 1[U1]*CE1:NG[U2]"},
      {30, {{1, 480}}, "CE:Bin number*CE0:Bin 1[U1]*CE1:NG[U2]"},
      {30, {}, "CE:Bin number*CE0:x*CE1:x"},
      // The offset comes off every limit (19 and 50); read unsigned, -1 leaves limits of 0.
      {30, {{1, 480}, {3, 240}}, "CE:Bin number*CE0:Bin 3[U1]*CE1:Bin 3[U2]", "1"},
      {21, {{1, 480}, {3, 240}}, "CE:Bin number*CE0:NG[U1]*CE1:NG[U2]", "-1"},
  };
  for (const Case& c : cases) {
    BinStation station;
    ASSERT_TRUE(station.ok()) << station.error();
    station.Param("MaxBBOffset", c.offset);
    station.Fdb("AutoCapacity_SizeArray", "480 240 120");
    station.Fdb("AutoCapacity_MaxBadPercent_2CE", "2 5 10");  // limits 20 (480) and 51 (240)
    for (const auto& [n, cap] : c.caps) {
      station.Param("SetBin" + std::to_string(n) + "Cap", std::to_string(cap));
    }
    auto worker = Worker();
    auto record = std::make_unique<BlockInfoRecord>();
    record->Clear();
    // CE 0: worst plane 12 + 8; CE 1: split between factory and later bad blocks.
    record->SetEarly(0, 1, 1, 12);
    record->SetKind(0, 1, 1, 0, 8);
    record->SetEarly(0, 0, 0, 19);
    record->SetEarly(1, 0, 1, c.worst1 - 5);
    record->SetKind(1, 0, 1, 0, 5);
    EXPECT_EQ(worker->GetRDTResultBins(*record), c.text) << c.worst1;
    EXPECT_TRUE(station.ReportHas("   CE:Bin number \r\n"));
  }
}

TEST(ResultBins, FourPlaneModeGradesPlanesAndPlanePairs) {
  struct Case {
    uint32_t station;
    const char* text;
  };
  // Planes 10, 12, 15, 20: worst plane 20, worst pair 12 + 20 = 32 (limits 40 and 122).
  const Case cases[] = {{2, "CE:Bin number*CE0[U1]:*4P:Bin1, 2P:Bin1"}, {3, "CE:Bin number*CE0:x"}};
  for (const Case& c : cases) {
    BinStation station;
    ASSERT_TRUE(station.ok()) << station.error();
    station.Fdb("RDTResult_4PBin1Percent", "2");
    station.Fdb("RDTResult_2PBin1Percent", "3");
    auto worker = Worker(4, 1, 8192);
    worker->m_wCEMap = 0x1;
    worker->m_nTestStation = c.station;
    auto record = std::make_unique<BlockInfoRecord>();
    record->Clear();
    const uint32_t planes[4] = {10, 12, 15, 20};
    for (uint32_t p = 0; p < 4; ++p) record->SetEarly(0, 0, p, planes[p]);
    EXPECT_EQ(worker->GetRDTResultBins(*record), c.text) << c.station;
    if (c.station == 2) {
      EXPECT_TRUE(station.ReportHas("   CE0[U1]:4P:Bin1, 2P:Bin1 \r\n"));
    }
  }
}

TEST(ResultBins, PresentCes) {
  struct Case {
    uint16_t ceMap;
    uint64_t presentMap;
    uint32_t byPosition;
    const char* text;
  };
  const Case cases[] = {{0x2, 0, 0, "CE:Bin number*CE1:x"},
                        {0, 0x5, 1, "CE:Bin number*CE0:x*CE2:x"},
                        {0, 0x5, 0, "CE:Bin number*CE0:x*CE1:x"},
                        {0, 0, 0, "CE:Bin number"}};
  for (const Case& c : cases) {
    BinStation station;
    ASSERT_TRUE(station.ok());
    auto worker = Worker();
    worker->m_wCEMap = c.ceMap;
    worker->m_qwCEPresentMap = c.presentMap;
    worker->m_bPhysicalCEIndex = c.byPosition;
    auto record = std::make_unique<BlockInfoRecord>();
    record->Clear();
    EXPECT_EQ(worker->GetRDTResultBins(*record), c.text);
  }
}

}  // namespace
