// The simulated drive's power-up card states, its chip-enable IDs and its program RAM, checked
// against the answers a drive gives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sim/card_states.h"
#include "sim/flash.h"
#include "sim/pram.h"
#include "sim/station_file.h"

namespace {

TEST(SimCardStates, ScriptPlaysOneGroupPerPowerOnAndHoldsItsLastItem) {
  sim::CardStateScript script;
  ASSERT_TRUE(sim::ParseCardStates("50, D0:ABCD*2 | 71 | --*2, 50", &script));
  sim::CardStatePlayer player(&script);
  sim::CardStateItem item;
  EXPECT_FALSE(player.Next(&item)) << "nothing scripted before the first power-on";
  player.OnPowerOn();
  std::vector<std::string> seen;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(player.Next(&item));
    char text[16];
    std::snprintf(text, sizeof text, "%02X:%02X%02X", item.status, item.sn, item.cl);
    seen.push_back(text);
  }
  EXPECT_EQ(seen,
            std::vector<std::string>({"50:0000", "D0:ABCD", "D0:ABCD", "D0:ABCD", "D0:ABCD"}));
  player.OnPowerOn();
  ASSERT_TRUE(player.Next(&item));
  EXPECT_EQ(item.status, 0x71);
  player.OnPowerOn();
  ASSERT_TRUE(player.Next(&item));
  EXPECT_TRUE(item.noAnswer);
  ASSERT_TRUE(player.Next(&item));
  EXPECT_TRUE(item.noAnswer);
  ASSERT_TRUE(player.Next(&item));
  EXPECT_FALSE(item.noAnswer);
  player.OnPowerOn();
  EXPECT_FALSE(player.Next(&item)) << "after the last group the drive's own status";
}

TEST(SimCardStates, MalformedScriptsAreRefused) {
  sim::CardStateScript script;
  for (const char* text : {"5G", "D0:AB", "50*0", "50,,51", "123"}) {
    EXPECT_FALSE(sim::ParseCardStates(text, &script)) << text;
  }
  EXPECT_TRUE(sim::ParseCardStates("", &script));
  EXPECT_TRUE(script.empty());
}

TEST(SimProgramRam, SectionChecksOutOnlyWhenCoveredExactly) {
  uint8_t seed[16384] = {};
  auto put = [&](int i, uint32_t address, uint32_t length) {
    for (int b = 0; b < 4; ++b) {
      seed[8 * i + b] = static_cast<uint8_t>(address >> (8 * b));
      seed[8 * i + 4 + b] = static_cast<uint8_t>(length >> (8 * b));
    }
  };
  put(0, 0x1000, 131584);
  put(1, 0x40000, 1024);
  sim::ProgramRam ram;
  EXPECT_FALSE(ram.Program(0x1000, 65536, 65536)) << "a seed comes first";
  ram.Seed(seed, sizeof seed);
  EXPECT_FALSE(ram.Program(0x1000, 65536, 512)) << "data must match the parameter block";
  ASSERT_TRUE(ram.Program(0x1000, 65536, 65536));
  ASSERT_TRUE(ram.Program(0x11000, 65536, 65536));
  EXPECT_EQ(ram.Crc(0x1000, 131584), 512u) << "the last piece is missing";
  EXPECT_FALSE(ram.Loaded());
  ASSERT_TRUE(ram.Program(0x21000, 512, 512));
  EXPECT_EQ(ram.Crc(0x1000, 131584), sim::kPramCrcGood);
  ASSERT_TRUE(ram.Program(0x40000, 1024, 1024));
  EXPECT_TRUE(ram.Loaded());
  // An overlapping piece spoils the section.
  ASSERT_TRUE(ram.Program(0x40000, 512, 512));
  EXPECT_NE(ram.Crc(0x40000, 1024), sim::kPramCrcGood);

  uint8_t code[1024];
  std::memset(code, 0x5A, sizeof code);
  sim::ProgramRam faulty(1);
  faulty.Seed(seed, sizeof seed);
  ASSERT_TRUE(faulty.Program(0x40000, 1024, 1024));
  EXPECT_EQ(faulty.Crc(0x40000, 1024), sim::kPramCrcGood ^ 1);
  ram.Reset();
  EXPECT_FALSE(ram.Loaded()) << "power off loses the program RAM";
  EXPECT_FALSE(ram.ProgramICode(0, true, code, sizeof code));
}

TEST(SimFlash, ChipEnablesAnswerTheirOwnIdsOrNone) {
  sim::StationConfig config;
  std::string error;
  ASSERT_TRUE(sim::ParseStationText(
      "[Station]\nSlots=1\n[Slot1]\nCE=4\nCEFlashID2=98 3A\nCEFlashID3=none\nCEFlashID5=45 DE\n"
      "CardStates=50,D0:ABCD\nPramCrcFail=2\n",
      &config, &error))
      << error;
  const sim::SlotConfig& slot = config.slots[0];
  sim::Flash flash(slot.drive.flash, "X");
  uint8_t id[8];
  flash.ReadId(0, id);
  EXPECT_EQ(id[1], 0x3C);
  flash.ReadId(2, id);
  EXPECT_EQ(id[1], 0x3A);
  flash.ReadId(3, id);
  EXPECT_EQ(id[0], 0x00);
  flash.ReadId(5, id);
  EXPECT_EQ(id[0], 0x45) << "a chip enable beyond the count can be fitted";
  EXPECT_EQ(slot.faults.cardStates.size(), 1u);
  EXPECT_EQ(slot.drive.pramCrcFailSection, 2);
  EXPECT_FALSE(
      sim::ParseStationText("[Station]\nSlots=1\n[Slot1]\nCEFlashID1=ZZ\n", &config, &error));
  EXPECT_FALSE(
      sim::ParseStationText("[Station]\nSlots=1\n[Slot1]\nCardStates=Q\n", &config, &error));
}

}  // namespace
