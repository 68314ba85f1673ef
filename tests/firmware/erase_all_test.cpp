// Erasing all blocks against the simulated drive, which shows busy for the erase time it is given
// and then its end state: the time limit, the retries, the end states and the bar's advance.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "tests/support/bring_up_station.h"
#include "tests/support/vendor_trace.h"
#include "ui/control.h"
#include "ui/window.h"

namespace {

using testsupport::BringUpStation;

constexpr uint8_t kWrite = 0x31;
constexpr uint8_t kKeyCommand = 0x8A;
constexpr int kProgressId = 1002;
constexpr uint32_t kMp = 3;
constexpr uint32_t kEraseAll = 0;

std::string Keys(uint32_t busySeconds, const std::string& more = std::string()) {
  return "FirmwareState=MPCODE\nEraseSeconds=" + std::to_string(busySeconds) + "\n" + more;
}

std::unique_ptr<CSlotWorker> Worker(uint32_t layout, uint32_t physicalSize, uint32_t station) {
  auto worker = testsupport::StartedRunWorker();
  worker->m_nFlashLayoutCode = layout;
  worker->m_PhysicalSize = physicalSize;
  worker->m_nTestStation = station;
  return worker;
}

struct LimitCase {
  uint32_t layout, physicalSize, station, busySeconds;
  bool polling;
  bool passes;
};

TEST(EraseAllBlock, TimeLimitFollowsLayoutSizeAndStation) {
  platform::ClockSpeedGuard faster(20000);
  // The EraseAll station's limit shows as a busy time beyond every MP limit of these flashes.
  const LimitCase cases[] = {
      {1, 32768, kMp, 170, false, true},  {1, 32768, kMp, 190, false, false},
      {1, 32768, kMp, 170, true, true},   {1, 32768, kMp, 190, true, false},
      {1, 32769, kMp, 350, false, true},  {1, 32769, kMp, 370, false, false},
      {0, 65536, kMp, 190, false, false}, {1, 32768, kEraseAll, 400, false, true},
  };

  for (const LimitCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.layout << " " << c.physicalSize << " " << c.station
                                      << " busy " << c.busySeconds << " polling " << c.polling);
    BringUpStation station(Keys(c.busySeconds));
    ASSERT_TRUE(station.ok()) << station.error();
    auto worker = Worker(c.layout, c.physicalSize, c.station);
    bool passed = worker->EraseAllBlock(9, true, nullptr, 10, c.polling);
    EXPECT_EQ(passed, c.passes) << worker->m_strErrorMsg;
    if (!c.passes) {
      EXPECT_EQ(worker->m_strErrorCode, "F_E04");
      EXPECT_EQ(worker->m_strErrorMsg, "EraseAllBlock Timeout");
    }
  }
}

TEST(EraseAllBlock, BarAdvancesWithinItsSpan) {
  struct Case {
    uint32_t station;
    int span, from, to;
  };
  for (const Case& c : {Case{kMp, 10, 0, 5}, Case{kEraseAll, 70, 20, 85}}) {
    SCOPED_TRACE(c.span);
    BringUpStation station(Keys(100));
    ASSERT_TRUE(station.ok());
    ui::Window page({{kProgressId, ui::ControlKind::kProgress, "", {}, ui::kStyleNone}});
    page.Create();
    ui::Control* bar = page.GetDlgItem(kProgressId);
    bar->SetPos(c.from);
    auto worker = Worker(1, 32768, c.station);
    ASSERT_TRUE(worker->EraseAllBlock(9, true, bar, c.span, false)) << worker->m_strErrorMsg;
    EXPECT_EQ(bar->GetPos(), c.to);
  }
}

TEST(EraseAllBlock, PollingRetriesAFailedResultFiveTimes) {
  BringUpStation station(Keys(3, "EraseResult=01\n"));
  ASSERT_TRUE(station.ok());
  auto worker = Worker(1, 32768, kMp);
  station.StartTrace();
  EXPECT_FALSE(worker->EraseAllBlock(9, true, nullptr, 10, true));
  EXPECT_EQ(worker->m_strErrorCode, "F_E03");
  EXPECT_EQ(worker->m_strErrorMsg, "Issue EraseAllBlock Command Failed, Mode=0x09");
  auto all = testsupport::TracedCommands(station.m_sim.TraceLines());
  EXPECT_EQ(testsupport::VendorCommands(all, kWrite, 0x26).size(), 5u);
  EXPECT_EQ(station.ReportCount("   Erase all block - Retry!! \r\n"), 4u);
  EXPECT_TRUE(station.ReportHas(" sec. status:0x80 \r\n"));
}

TEST(EraseAllBlock, EndStatesOtherThanReadyFailWithoutPolling) {
  struct Case {
    const char* endState;
    uint8_t type;
    const char* message;
  };
  const Case cases[] = {
      {"51", 0x10, "Build Bad Block Table Failed , Card State Is 0x51"},
      {"51", 0x09, "EraseAllBlock Failed , Card State Is 0x51"},
      {"00", 0x09, "EraseAllBlock Fail , Card State Is 0x00"},
      {"FF", 0x09, "EraseAllBlock Fail , Card State Is 0xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    BringUpStation station(Keys(2, std::string("EraseEndState=") + c.endState + "\n"));
    ASSERT_TRUE(station.ok());
    auto worker = Worker(1, 32768, kMp);
    EXPECT_FALSE(worker->EraseAllBlock(c.type, true, nullptr, 10, false));
    EXPECT_EQ(worker->m_strErrorCode, "F_E03");
    EXPECT_EQ(worker->m_strErrorMsg, c.message);
  }
}

TEST(EraseAllBlock, KeyRefusedFiveTimesBeforeTheErase) {
  BringUpStation station(Keys(2, "FailCommand=8A\n"));
  ASSERT_TRUE(station.ok());
  auto worker = Worker(1, 32768, kMp);
  station.StartTrace();
  EXPECT_FALSE(worker->EraseAllBlock(9, true, nullptr, 10, false));
  EXPECT_EQ(worker->m_strErrorCode, "I_E01");
  EXPECT_EQ(worker->m_strErrorMsg, "Issue AP_Key Command Failed, before EraseAllBlock Command.");
  auto all = testsupport::TracedCommands(station.m_sim.TraceLines());
  EXPECT_TRUE(testsupport::VendorCommands(all, kWrite, 0x26).empty());
}

TEST(EraseAllBlock, SuccessLineAndClosingKeyByType) {
  struct Case {
    uint8_t type;
    const char* line;
    size_t keysAfter;
  };
  const Case cases[] = {
      {0x10, "[ Success ] Build Bad Block Table OK(10)- Total take ", 0},
      {0x09, "[ Success ] Full Erase All Block OK(09)- Total take ", 1},
      {0x0D, "[ Success ] Temp Scan OK(0d)- Total take ", 1},
      {0x21, "[ Success ] Erase All Block OK(21)- Total take ", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    BringUpStation station(Keys(2));
    ASSERT_TRUE(station.ok());
    auto worker = Worker(1, 32768, kMp);
    station.StartTrace();
    ASSERT_TRUE(worker->EraseAllBlock(c.type, true, nullptr, 10, false)) << worker->m_strErrorMsg;
    EXPECT_TRUE(station.ReportHas(c.line));
    auto all = testsupport::TracedCommands(station.m_sim.TraceLines());
    auto erase = std::find_if(all.begin(), all.end(), [](const testsupport::TracedCommand& t) {
      return t.command == kWrite && t.features == 0x26;
    });
    ASSERT_NE(erase, all.end());
    EXPECT_EQ(erase->high, c.type);
    EXPECT_EQ(static_cast<size_t>(std::count_if(
                  erase, all.end(),
                  [](const testsupport::TracedCommand& t) { return t.command == kKeyCommand; })),
              c.keysAfter);
  }
}

TEST(EraseAllBlock, FullEraseEmptiesTheMediaAndTheFirmwareInFlash) {
  BringUpStation station(Keys(2));
  ASSERT_TRUE(station.ok());
  std::vector<uint8_t> sector(512, 0xA5);
  station.OnDrive([&](sim::Controller& d) {
    d.GetMedia().Write(1000, 1, sector.data());
    return 0;
  });
  auto worker = Worker(1, 32768, kMp);
  ASSERT_TRUE(worker->EraseAllBlock(9, true, nullptr, 10, false)) << worker->m_strErrorMsg;
  std::string afterPowerCycle = station.OnDrive([](sim::Controller& d) {
    std::vector<uint8_t> back(512, 0x11);
    d.GetMedia().Read(1000, 1, back.data());
    if (back != std::vector<uint8_t>(512, 0)) return std::string("LBA still written");
    d.PowerOff();
    d.PowerOn();
    uint8_t name[16] = {};
    d.ReadIcFirmwareName(name);
    std::string text;
    for (int i = 0; i < 8; i += 2)
      text += {static_cast<char>(name[i + 1]), static_cast<char>(name[i])};
    return text;
  });
  EXPECT_EQ(afterPowerCycle, "SBR10100");
}

}  // namespace
